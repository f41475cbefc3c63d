#include "tqcore/base/tqutil/NamedImage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/FreshProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/base/tqutil/PngFile.h"
#include "tqcore/base/tqutil/testdata/Fixtures.h"

namespace {

using rfb::Point;
using tqutil::NamedImagePixelBuffer;
namespace fixtures = tqutil::fixtures;

// Resources named as the keys, copied from the fixtures named as the
// values, in dir; the interface scale ppmm x backing.
void setUp(const testsupport::TempDir& dir, const std::map<std::string, std::string>& files,
           int ppmm, int backing) {
  for (const auto& f : files) testsupport::writeFile(dir.file(f.first), fixtures::png(f.second));
  plat::setResourceDir(dir.path().c_str());
  ASSERT_TRUE(plat::ppmm.setInt(ppmm, 10));
  tqutil::setBackingScaleFactor(backing);
  ASSERT_EQ(ppmm * backing, tqutil::interfaceScale());
}

// The fixture decoded as the named images decode it (premultiplied).
std::vector<uint32_t> decoded(const std::string& name) {
  std::string data = fixtures::png(name);
  tqutil::PngFile file(data.data(), data.size(), true);
  rfb::ManagedPixelBuffer pb(&file);
  return fixtures::pixels(pb);
}

TEST(NamedImage, PlainAndDoubleFilesAreUsedUnscaledAtTheirScale) {
  struct Case {
    int ppmm, backing;
    Point size;
    const char* fixture;
  } cases[] = {
      {4, 1, Point(10, 10), "rgba10x10.png"},
      {8, 1, Point(20, 20), "rgba20x20.png"},
      {4, 2, Point(20, 20), "rgba20x20.png"},
  };
  for (const Case& c : cases) {
    TQ_IN_FRESH_PROCESS({
      testsupport::TempDir dir;
      setUp(dir, {{"x.png", "rgba10x10.png"}, {"x@2x.png", "rgba20x20.png"}}, c.ppmm, c.backing);
      NamedImagePixelBuffer pb("x", Point(0, 0));
      EXPECT_EQ(rfb::Rect(0, 0, c.size.x, c.size.y), pb.getRect());
      EXPECT_EQ(decoded(c.fixture), fixtures::pixels(pb));
      EXPECT_TRUE(pb.isNatural());
    });
  }
}

TEST(NamedImage, ScalesWhenNoFileHasTheSize) {
  TQ_IN_FRESH_PROCESS({
    // Only the @2x file at S 4: its natural size is half.
    testsupport::TempDir dir;
    setUp(dir, {{"x@2x.png", "rgba20x20.png"}}, 4, 1);
    NamedImagePixelBuffer pb("x", Point(0, 0));
    EXPECT_EQ(rfb::Rect(0, 0, 10, 10), pb.getRect());
    EXPECT_EQ(rfb::PixelFormat::argb8888().print().str(), std::string(pb.getPf().print().str()));
  });
  TQ_IN_FRESH_PROCESS({
    // S 6: 15x15, no x15x15.png, the plain file too narrow and no @2x: the
    // plain file scaled up.
    testsupport::TempDir dir;
    setUp(dir, {{"x.png", "rgba10x10.png"}}, 6, 1);
    NamedImagePixelBuffer pb("x", Point(0, 0));
    EXPECT_EQ(rfb::Rect(0, 0, 15, 15), pb.getRect());
    // A plain file wide enough is scaled down to an explicit size.
    NamedImagePixelBuffer small("x", Point(5, 4));
    EXPECT_EQ(rfb::Rect(0, 0, 5, 4), small.getRect());
  });
  TQ_IN_FRESH_PROCESS({
    // S 6 looks for x15x15.png first: a wrongly sized one proves it.
    testsupport::TempDir dir;
    setUp(dir, {{"x.png", "rgba10x10.png"}, {"x15x15.png", "rgba16x17.png"}}, 6, 1);
    testsupport::LogCapture log("cap", "NamedImagePixelBuffer", 100);
    NamedImagePixelBuffer pb("x", Point(0, 0));
    EXPECT_TRUE(pb.getRect().isEmpty());
    EXPECT_EQ(std::vector<std::string>{"0 [NamedImageBadSize] Badly sized image 'x15x15'"}, log.levelTexts());
  });
  TQ_IN_FRESH_PROCESS({
    // An exactly sized file is used as it is.
    testsupport::TempDir dir;
    setUp(dir, {{"arrow.png", "rgba10x10.png"}, {"arrow16x17.png", "rgba16x17.png"}}, 4, 1);
    NamedImagePixelBuffer pb("arrow", Point(16, 17));
    EXPECT_EQ(decoded("rgba16x17.png"), fixtures::pixels(pb));
  });
}

TEST(NamedImage, FailuresLeaveAnEmptyBufferAndOneLogLine) {
  struct Case {
    std::map<std::string, std::string> files;
    int ppmm, backing;
    const char* name;
    Point size;
    std::vector<std::string> log;
  } cases[] = {
      {{{"x.png", "rgba10x10.png"}, {"x@2x.png", "rgba22x22.png"}}, 4, 2, "x", Point(0, 0),
       {"0 [NamedImageBadSize] Badly sized image 'x': @2x/@1x images differ"}},
      {{{"arrow16x16.png", "rgba16x17.png"}}, 4, 1, "arrow", Point(16, 16),
       {"0 [NamedImageBadSize] Badly sized image 'arrow16x16'"}},
      {{}, 4, 1, "x", Point(0, 0), {"100 [NamedImageNotFound] Bad image name 'x'"}},
      {{}, 4, 1, "x", Point(3, 3), {"100 [NamedImageNotFound] Bad image name 'x'"}},
      {{{"bad.png", "truncated.png"}}, 4, 1, "bad", Point(0, 0), {}},
      {{{"x.png", "rgba10x10.png"}}, 4, 1, "", Point(0, 0), {}},
      {{{"x.png", "rgba10x10.png"}}, 4, 1, "../x", Point(0, 0),
       {"100 [NamedImageNotFound] Bad image name '../x'"}},
  };
  for (const Case& c : cases) {
    TQ_IN_FRESH_PROCESS({
      testsupport::TempDir dir;
      setUp(dir, c.files, c.ppmm, c.backing);
      testsupport::LogCapture log("cap", "NamedImagePixelBuffer", 100);
      NamedImagePixelBuffer pb(c.name, c.size);
      if (std::string(c.name) == "bad") {
        // A file that cannot be decoded: its rows so far, a debug line.
        EXPECT_EQ(rfb::Rect(0, 0, 10, 10), pb.getRect());
        ASSERT_EQ(1u, log.records().size());
        EXPECT_EQ(100, log.records()[0].level);
        EXPECT_NE(std::string::npos, log.records()[0].text.find("[PngException] "));
        EXPECT_NE(std::string::npos, log.records()[0].text.find(": bad"));
      } else {
        EXPECT_TRUE(pb.getRect().isEmpty()) << c.name;
        EXPECT_EQ(nullptr, pb.getData());
        EXPECT_EQ(c.log, log.levelTexts()) << c.name;
      }
    });
  }
}

TEST(NamedImage, TheCacheSharesOneBufferPerNameAndSize) {
  TQ_IN_FRESH_PROCESS({
    testsupport::TempDir dir;
    setUp(dir, {{"x.png", "rgba10x10.png"}, {"y.png", "rgba20x20.png"}}, 4, 1);
    auto a = tqutil::getNamedImage("x", Point(0, 0), true);
    auto b = tqutil::getNamedImage("x", Point(0, 0), true);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(10, a->width());
    // An explicit size equal to the natural one finds the natural buffer.
    EXPECT_EQ(a.get(), tqutil::getNamedImage("x", Point(10, 10), true).get());
    // Another size is a second entry; a natural request never gets it.
    auto small = tqutil::getNamedImage("y", Point(5, 5), true);
    EXPECT_EQ(5, small->width());
    auto natural = tqutil::getNamedImage("y", Point(0, 0), true);
    EXPECT_NE(small.get(), natural.get());
    EXPECT_EQ(20, natural->width());
    EXPECT_EQ(small.get(), tqutil::getNamedImage("y", Point(5, 5), true).get());
    // Without the cache every request is a buffer of its own.
    auto own = tqutil::getNamedImage("x", Point(0, 0), false);
    EXPECT_NE(a.get(), own.get());
    EXPECT_TRUE(own.isUnique());

    // A failed name is cached empty and not tried again.
    testsupport::LogCapture log("cap", "NamedImagePixelBuffer", 100);
    auto missing = tqutil::getNamedImage("z", Point(0, 0), true);
    auto again = tqutil::getNamedImage("z", Point(0, 0), true);
    EXPECT_EQ(missing.get(), again.get());
    EXPECT_EQ(1u, log.records().size());
  });
}

}  // namespace
