/*
 * Exercises where loadCloudConfig finds its package. A data-directory file of exactly the size
 * limit wins over the resource. Files over the limit or empty fall back to the resource and log
 * "has bad size". Each load gets a new version-4 UUID as its business identifier. With neither a
 * file nor a resource, the load fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hostedremoteaccess/LoadCloudConfig.h"
#include "testsupport/FreshProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Resource.h"

namespace {

plat::StringParameter productUri("_ProductUri", "", "");
// The source name matches the one the log capture listens to.
plat::LogSrc tlog("LoadTest");

// Zero bytes pad the file up to size when size exceeds the buffer's length.
void writeBytes(const std::string& path, const plat::MBuf<unsigned char>& bytes, int size = -1) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.length());
  for (int i = bytes.length(); i < size; i++) out.put(0);
}

// Builds a package holding the test root certificate and a portal URI. The portal URI shows which
// copy was loaded.
plat::MBuf<unsigned char> package(const char* portal) {
  hosted::test::CloudConfigContents contents;
  contents.certificates = {testsupport::readFile(testsupport::testPkiFile("root.crt"))};
  contents.bootstrap.parameters = {{"enterprise/portal-uri", portal}};
  return hosted::test::makeCloudConfigPkg(contents);
}

TEST(LoadCloudConfig, DataDirectoryFirstThenResourceBySize) {
  testsupport::TempDir data, res;
  os::AppInfo::setSysConfigDir(data.path().c_str());
  plat::setResourceDir(res.path().c_str());
  writeBytes(res.file("CloudConfig.pkg"), package("https://resource.example"));
  testsupport::LogCapture log("hostedtest", "LoadTest", 100);

  // The package reader finds a package behind padding: a file of exactly
  // the limit is read from the data directory.
  writeBytes(data.file("CloudConfig.pkg"), package("https://data.example"), 1048576);
  std::unique_ptr<hosted::HostedConfig> config = hostedremoteaccess::loadCloudConfig(tlog, nullptr);
  EXPECT_STREQ("https://data.example", hosted::portalUri.str());
  EXPECT_EQ(1, log.count("Using " + data.file("CloudConfig.pkg"))) << log.all();
  // The business identifier is a new random version-4 UUID of each load.
  std::string id = config->operationId();
  ASSERT_EQ(36u, id.size()) << id;
  for (size_t i = 0; i < id.size(); i++) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    EXPECT_TRUE(dash ? id[i] == '-' : strchr("0123456789abcdef", id[i]) != nullptr) << id;
  }
  EXPECT_EQ('4', id[14]) << id;
  EXPECT_NE(nullptr, strchr("89ab", id[19])) << id;
  EXPECT_EQ(1, log.count("Using business identifier " + id));

  // 1048577 is one byte over the limit and 0 is empty. Both use the resource, and each load gives
  // a new identifier.
  for (int size : {1048577, 0}) {
    writeBytes(data.file("CloudConfig.pkg"), plat::MBuf<unsigned char>(), size);
    config = hostedremoteaccess::loadCloudConfig(tlog, nullptr);
    EXPECT_NE(id, config->operationId());
    EXPECT_STREQ("https://resource.example", hosted::portalUri.str()) << size;
  }
  EXPECT_EQ(2, log.count("Getting CloudConfig.pkg from built-in resource"));
  EXPECT_EQ(2, log.count("has bad size"));

  os::AppInfo::setSysConfigDir(nullptr);
}

// Resources once read stay cached for the process, whatever the resource
// directory is later, so this runs where none has been read yet.
TEST(LoadCloudConfig, NoFileAndNoResourceIsAnError) {
  // Resources once read stay cached for the process, so this test runs in a fresh process where
  // none has been read.
  TQ_IN_FRESH_PROCESS({
    testsupport::TempDir data;
    os::AppInfo::setSysConfigDir(data.path().c_str());
    plat::setResourceDir(nullptr);
    try {
      hostedremoteaccess::loadCloudConfig(tlog, nullptr);
      FAIL();
    } catch (const plat::Exception& e) {
      EXPECT_STREQ("CloudConfig.pkg not available", e.str());
    }
    os::AppInfo::setSysConfigDir(nullptr);
  });
}

}  // namespace
