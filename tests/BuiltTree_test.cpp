// The build tree as it is made: the resources laid out beside the executable
// and the executable started there, in place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/tqutil/NamedImage.h"

namespace {

std::string builtDir() {
  std::string exe = TQ_EXECUTABLE;
  return exe.substr(0, exe.rfind('/'));
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The names the program asks for, from the one list beside the images.
std::vector<std::string> imageNames() {
  std::ifstream in(testsupport::sourceFile("libs/tqSetup/resources/images/names.txt"));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.push_back(line);
  return names;
}

// Width and height from a PNG's header, or (0, 0).
rfb::Point pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return rfb::Point(0, 0);
  auto be32 = [&](int at) {
    return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | head[at + 3];
  };
  return rfb::Point(be32(16), be32(20));
}

std::string str(const rfb::Point& p) { return std::to_string(p.x) + "x" + std::to_string(p.y); }

// Each name has a plain and an "@2x" file of twice its size beside the
// executable, and loads at its natural size at both interface scales.
TEST(BuiltTree, EveryNamedImageLiesBesideTheExecutableAtBothScales) {
  std::vector<std::string> names = imageNames();
  ASSERT_GT(names.size(), 40u);
  plat::setResourceDir(builtDir().c_str());
  tqutil::setBackingScaleFactor(1);
  for (const std::string& name : names) {
    std::string plain = builtDir() + "/" + name + ".png";
    std::string twice = builtDir() + "/" + name + "@2x.png";
    EXPECT_TRUE(exists(plain)) << plain;
    EXPECT_TRUE(exists(twice)) << twice;
    rfb::Point size = pngSize(plain);
    EXPECT_EQ(str(rfb::Point(size.x * 2, size.y * 2)), str(pngSize(twice))) << name;
    for (int ppmm : {4, 8}) {
      ASSERT_TRUE(plat::ppmm.setInt(ppmm, 10));
      tqutil::NamedImagePixelBuffer pb(name.c_str(), rfb::Point(0, 0));
      rfb::Point expected(size.x * ppmm / 4, size.y * ppmm / 4);
      EXPECT_EQ(str(expected), str(rfb::Point(pb.width(), pb.height())))
          << name << " at ppmm " << ppmm;
    }
  }
}

// "-help" started where the build put the executable prints the banner and
// the settings and ends with 1. A tree built without a hosted configuration
// ends at start with one line that names the build setting instead.
TEST(BuiltTree, ExecutableStartsInPlace) {
  testsupport::TempDir home;
  std::string err = home.file("stderr");
  int status = -1;
  std::string out = testsupport::runCommand(
      "cd " + home.path() + " && env -u DISPLAY -u TQ_UI HOME=" + home.path() + " TMPDIR=" +
          home.path() + " " + TQ_EXECUTABLE + " -help 2>" + err,
      &status);
  std::ifstream errIn(err);
  std::stringstream errText;
  errText << errIn.rdbuf();
  EXPECT_EQ(1, status) << out << errText.str();
  if (exists(builtDir() + "/CloudConfig.pkg")) {
    EXPECT_NE(std::string::npos, out.find(" 2.2.1 (r51360) ")) << out << errText.str();
    EXPECT_NE(std::string::npos, out.find("\n  ppmm ")) << out;
  } else {
    EXPECT_EQ(
        "CloudConfig.pkg not available: this build has none; configure it with "
        "TQ_CLOUD_CONFIG_PKG=<file>\n",
        errText.str());
  }
}

}  // namespace
