#include <gtest/gtest.h>

#include <fstream>

#include "libs/hosted/testdata/CloudConfigGen.h"
#include "libs/hosted/testdata/HostedTestLog.h"
#include "libs/hostedremoteaccess/LoadCloudConfig.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Resource.h"

namespace {

plat::StringParameter productUri("_ProductUri", "", "");
plat::LogSrc tlog("LoadTest");

void writeBytes(const std::string& path, const plat::MBuf<unsigned char>& bytes, int size = -1) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.length());
  for (int i = bytes.length(); i < size; i++) out.put(0);
}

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
  hosted::test::HostedTestLog log("LoadTest");

  // The package reader finds a package behind padding: a file of exactly
  // the limit is read from the data directory.
  writeBytes(data.file("CloudConfig.pkg"), package("https://data.example"), 1048576);
  std::unique_ptr<hosted::HostedConfig> config = hostedremoteaccess::loadCloudConfig(tlog, nullptr);
  EXPECT_STREQ("https://data.example", hosted::portalUri.str());
  EXPECT_EQ(1u, log.find("Using " + data.file("CloudConfig.pkg")).size()) << log.all();
  EXPECT_EQ(1u, log.find(std::string("Using business identifier ") + config->operationId()).size());

  for (int size : {1048577, 0}) {
    writeBytes(data.file("CloudConfig.pkg"), plat::MBuf<unsigned char>(), size);
    config = hostedremoteaccess::loadCloudConfig(tlog, nullptr);
    EXPECT_STREQ("https://resource.example", hosted::portalUri.str()) << size;
  }
  EXPECT_EQ(2u, log.find("Getting CloudConfig.pkg from built-in resource").size());
  EXPECT_EQ(2u, log.find("has bad size").size());

  os::AppInfo::setSysConfigDir(nullptr);
}

TEST(LoadCloudConfig, NoFileAndNoResourceIsAnError) {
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
}

}  // namespace
