// For tests against the hosted-service stand-in (testsupport/HostedService.h):
// a hosted configuration whose vendor package trusts the test root (the
// stand-in's certificate chains to it), and a loop helper.
//   hosted::test::HostedConfigFields f;
//   f.bearerToken = "tok";
//   plat::LinkedPtr<hosted::HostedConfig> config = hosted::test::makeHostedConfig(f);
//   hosted::HostedClient client(config, nullptr);
#pragma once

#include <string>

#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/testdata/BootstrapSign.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "tqcore/base/plat/LinkedPtr.h"

namespace hosted {
namespace test {

struct HostedConfigFields {
  // Empty texts are left out (null).
  std::string user, password, bearerToken, operationId = "op-1234";
  // Test PKI files of the client certificate and key; empty: none.
  std::string clientCertificate, clientKey;
  BootstrapContents bootstrap;
};

inline plat::LinkedPtr<HostedConfig> makeHostedConfig(const HostedConfigFields& f) {
  CloudConfigContents contents;
  contents.certificates = {readPkiFile("root.crt")};
  contents.bootstrap = f.bootstrap;
  if (!f.clientCertificate.empty()) contents.clientCertificate = readPkiFile(f.clientCertificate);
  if (!f.clientKey.empty()) contents.clientKey = readPkiFile(f.clientKey);
  plat::MBuf<unsigned char> pkg = makeCloudConfigPkg(contents);
  auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  return plat::LinkedPtr<HostedConfig>(new HostedConfig(text(f.user), pkg, nullptr, text(f.password),
                                                        text(f.bearerToken), text(f.operationId)));
}

}  // namespace test
}  // namespace hosted
