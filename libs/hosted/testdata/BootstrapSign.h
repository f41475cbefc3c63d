// Signed bootstrap documents for tests: the "any/signed-data" map is encoded
// first, its exact bytes are signed with RSASSA-PSS over SHA-256 (salt 32)
// by the openssl command line with a key of the test PKI, and the signature
// is added; adding it must not change the signed bytes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"

namespace hosted {
namespace test {

inline std::string readPkiFile(const std::string& name) {
  std::ifstream in(testsupport::testPkiFile(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<uint8_t> signedBytes(const plat::MBuf<unsigned char>& doc) {
  const uint8_t* start = nullptr;
  int length = 0;
  findBedMapValue(doc.data(), doc.length(), "any/signed-data", &start, &length);
  return std::vector<uint8_t>(start, start + length);
}

// Adds "certificates" (the PEM files named, concatenated) and "algorithm" to
// the parameters, then signs with keyName.
inline plat::MBuf<unsigned char> makeSignedBootstrap(BootstrapContents contents, const std::string& keyName,
                                                     const std::vector<std::string>& certNames,
                                                     const std::string& algorithm = "ploxa/rsapss-sha256") {
  std::string pem;
  for (const std::string& c : certNames) pem += readPkiFile(c);
  contents.parameters.push_back({"certificates", pem});
  contents.parameters.push_back({"algorithm", algorithm});
  contents.signature.clear();
  std::vector<uint8_t> data = signedBytes(makeBootstrapBed(contents));

  testsupport::TempDir dir;
  {
    std::ofstream out(dir.file("data"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  int status = 0;
  testsupport::runCommand("openssl dgst -sha256 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32 -sign '" +
                              testsupport::testPkiFile(keyName) + "' -out '" + dir.file("sig") + "' '" +
                              dir.file("data") + "' 2>&1",
                          &status);
  EXPECT_EQ(0, status);
  std::ifstream in(dir.file("sig"), std::ios::binary);
  contents.signature.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  EXPECT_FALSE(contents.signature.empty());
  plat::MBuf<unsigned char> doc = makeBootstrapBed(contents);
  EXPECT_EQ(data, signedBytes(doc));
  return doc;
}

}  // namespace test
}  // namespace hosted
