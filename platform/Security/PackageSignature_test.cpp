// The package-signature check against packages signed by the signing tool
// with the committed test signers, and against packages broken on purpose.
#include "Security/PackageSignature.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"

namespace {

using testsupport::readFile;
using testsupport::sourceFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The committed test keys and certificates are under tests/package_signer in the source tree.
std::string signerFile(const std::string& name) { return sourceFile("tests/package_signer/" + name); }
std::string testRoot() { return readFile(signerFile("root.crt")); }

// Signs payload with the tool; returns the signed bytes.
std::string signWithTool(TempDir& dir, const std::string& payload, const std::string& key,
                         const std::string& chain) {
  writeFile(dir.file("in.pkg"), payload);
  int status = -1;
  // The tool takes key, chain, input and output paths; stderr is merged so a failure shows its
  // message, and EXPECT lets the caller go on to its own checks.
  std::string out = testsupport::runCommand(std::string(TQ_SIGN_PACKAGE) + " " + key + " " + chain + " " +
                                                dir.file("in.pkg") + " " + dir.file("out.pkg") + " 2>&1",
                                            &status);
  EXPECT_EQ(status, 0) << out;
  return readFile(dir.file("out.pkg"));
}

// Signs in process with PackageSignatureMakeTrailer, by default with the RSA test signer.
std::string sign(const std::string& payload, const char* keyName = "signer.key",
                 const char* crtName = "signer.crt") {
  std::string trailer, error;
  EXPECT_TRUE(PackageSignatureMakeTrailer(payload.data(), payload.size(), readFile(signerFile(keyName)),
                                          readFile(signerFile(crtName)), &trailer, &error))
      << error;
  return payload + trailer;
}

PackageSignatureResult checkBytes(const std::string& package, const char* root = nullptr) {
  // Null means the test root rather than the built-in one, so these checks do not depend on the
  // build's root; "" stays empty and reaches the no-root case.
  std::string rootPem = root ? root : testRoot();
  return PackageSignatureCheckBytes(package.data(), package.size(), rootPem.c_str());
}

TEST(PackageSignature, ToolSignedPackagesPassWithTheirLength) {
  TempDir dir;
  std::string payload = "xar!\0\x01 binary package bytes\n\xff";
  // Both the RSA and EC signers go through the external tool and the descriptor path, which must
  // report the original payload length.
  for (const char* signer : {"signer", "signer-ec"}) {
    std::string signedPkg =
        signWithTool(dir, payload, signerFile(std::string(signer) + ".key"), signerFile(std::string(signer) + ".crt"));
    ASSERT_GT(signedPkg.size(), payload.size()) << signer;
    // The tool must leave the payload bytes unchanged and only append.
    EXPECT_EQ(signedPkg.compare(0, payload.size(), payload), 0) << signer;

    int fd = open(dir.file("out.pkg").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string root = testRoot();
    PackageSignatureResult result = PackageSignatureCheckFd(fd, root.c_str());
    close(fd);
    EXPECT_EQ(result.status, kPackageSignatureValid) << signer << ": " << result.reason;
    EXPECT_EQ(result.payloadLength, off_t(payload.size())) << signer;
  }
}

TEST(PackageSignature, BrokenPackagesFailWithTheirReason) {
  std::string payload(10000, 'p');
  std::string good = sign(payload);
  std::string trailer = good.substr(payload.size());
  std::string ecTrailer = sign(payload, "signer-ec.key", "signer-ec.crt").substr(payload.size());
  // Finds the start of the signature line as parseTrailer does: just after the line feed before
  // the one that precedes the marker.
  size_t sigLine = trailer.rfind('\n', trailer.size() - strlen(PackageSignatureEndMarker) - 2) + 1;
  size_t ecSigLine = ecTrailer.rfind('\n', ecTrailer.size() - strlen(PackageSignatureEndMarker) - 2) + 1;
  // The RSA chain with the EC signer's signature line.
  std::string swapped = trailer.substr(0, sigLine) + ecTrailer.substr(ecSigLine);

  // Index 5 is inside the payload, so the trailer still parses and only the digest differs.
  std::string tampered = good;
  tampered[5] = 'q';
  std::string badBase64 = good;
  // Puts a non-Base64 character first on the signature line, so decoding fails and the result is a
  // mismatch rather than an unsigned package.
  badBase64[payload.size() + sigLine] = '*';

  // "marker only" fails because the byte before the marker is not a line feed, and "no chain" has
  // a signature line but no certificate block. "cut trailer" loses the marker's last line feed.
  // "root as signer" passes the chain check as the root itself and is refused by key usage before
  // its dummy signature is decoded.
  struct Case {
    const char* what;
    std::string package;
    PackageSignatureStatus status;
    const char* reason;
  } cases[] = {
      {"unsigned", payload, kPackageSignatureNotSigned, "Package is not signed"},
      {"empty", "", kPackageSignatureNotSigned, "Package is not signed"},
      {"marker only", payload + PackageSignatureEndMarker, kPackageSignatureNotSigned, "Package is not signed"},
      {"no chain", payload + "\nQUJD\n" + PackageSignatureEndMarker, kPackageSignatureNotSigned,
       "Package is not signed"},
      {"cut trailer", good.substr(0, good.size() - 1), kPackageSignatureNotSigned, "Package is not signed"},
      {"tampered byte", tampered, kPackageSignatureBadSignature, "Package signature does not match"},
      {"bytes appended", payload + "x" + trailer, kPackageSignatureBadSignature, "Package signature does not match"},
      {"other signer's signature", payload + swapped, kPackageSignatureBadSignature,
       "Package signature does not match"},
      {"bad base64", badBase64, kPackageSignatureBadSignature, "Package signature does not match"},
      {"root as signer", payload + readFile(signerFile("root.crt")) + "QUJD\n" + PackageSignatureEndMarker,
       kPackageSignatureUntrusted, "Package signer is not trusted: not a signing certificate"},
  };
  for (const Case& c : cases) {
    PackageSignatureResult result = checkBytes(c.package);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.reason;
    EXPECT_EQ(result.reason, c.reason) << c.what;
  }
  // The unmodified package must still pass, so the failures above come from the edits.
  EXPECT_EQ(checkBytes(good).status, kPackageSignatureValid);
}

TEST(PackageSignature, AChainOfAnotherRootIsNotTrusted) {
  TempDir dir;
  int status = -1;
  // A throwaway self-signed P-256 certificate that the test root did not issue.
  std::string out = testsupport::runCommand(
      "cd " + dir.path() +
          " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout k.pem"
          " -out c.pem -days 2 -subj /CN=stranger 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::string stranger = signWithTool(dir, "payload", dir.file("k.pem"), dir.file("c.pem"));
  PackageSignatureResult result = checkBytes(stranger);
  EXPECT_EQ(result.status, kPackageSignatureUntrusted);
  // rfind from position 0 tests that the reason starts with the prefix; the verifier's detail
  // after it is not fixed.
  EXPECT_EQ(result.reason.rfind("Package signer is not trusted: ", 0), 0u) << result.reason;

  // The right signer checked against that other root fails the same way.
  std::string strangerRoot = readFile(dir.file("c.pem"));
  EXPECT_EQ(checkBytes(sign("payload"), strangerRoot.c_str()).status, kPackageSignatureUntrusted);
  // No root at all: nothing passes.
  PackageSignatureResult none = checkBytes(sign("payload"), "");
  EXPECT_EQ(none.status, kPackageSignatureNoRoot);
  EXPECT_EQ(none.reason, "No package signer root is built in");
}

TEST(PackageSignature, TheSignerRefusesWhatItCannotSign) {
  std::string trailer, error;
  std::string key = readFile(signerFile("signer.key"));
  std::string crt = readFile(signerFile("signer.crt"));
  std::string ecKey = readFile(signerFile("signer-ec.key"));
  // The EC key does not match the RSA certificate, so the pair check fails.
  EXPECT_FALSE(PackageSignatureMakeTrailer("x", 1, ecKey, crt, &trailer, &error));
  EXPECT_EQ(error, "The private key does not belong to the signer's certificate");
  std::string endsLikeCert = "x-----END CERTIFICATE-----\n";
  // The last line equals the END CERTIFICATE line, so the trailer could not be told apart.
  EXPECT_FALSE(PackageSignatureMakeTrailer(endsLikeCert.data(), endsLikeCert.size(), key, crt, &trailer, &error));
  EXPECT_EQ(error, "The package ends like a certificate block");
  // A key text that does not parse also fails; its message is not checked here.
  EXPECT_FALSE(PackageSignatureMakeTrailer("x", 1, "junk", crt, &trailer, &error));
}

// The checks run only where the build defines TQ_TEST_BUILD_ROOT_EXPECTED: the built-in root must
// equal the test root, and a check with the default root must pass.
TEST(PackageSignature, TheTestBuildCarriesTheTestRoot) {
#ifdef TQ_TEST_BUILD_ROOT_EXPECTED
  EXPECT_EQ(std::string(PackageSignatureBuiltInRoot()), testRoot());
  std::string good = sign("payload");
  EXPECT_EQ(PackageSignatureCheckBytes(good.data(), good.size()).status, kPackageSignatureValid);
#else
  GTEST_SKIP() << "built without TQ_TEST_FEATURES_KEY";
#endif
}

}  // namespace
