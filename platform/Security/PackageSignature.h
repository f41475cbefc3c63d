// Stand-in for the package-signature check that the system's installer
// makes on a Mac before it installs a ".pkg": the privileged helper calls it
// on its own root-owned copy of a package before the installer command
// runs. A Mac has no such call of its own; the form below is this
// platform's.
//
// A signed package is the package bytes followed by a trailer:
//   the signer's certificate chain in PEM (the signer first, then any
//   intermediates; at most PackageSignatureMaxChain certificates),
//   one line: the Base64 SHA-256 signature (RSA PKCS#1 v1.5 or ECDSA) over
//   the package bytes before the trailer,
//   the end-marker line PackageSignatureEndMarker.
// The chain must lead to the one signer root built into this program (the
// maker's; the test vendor CA in test builds), and the signer certificate
// must allow digital signatures (and code signing, when it names uses).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// "-----END PACKAGE SIGNATURE-----\n"
extern const char* const PackageSignatureEndMarker;
const int PackageSignatureMaxChain = 8;
// A trailer longer than this is not looked for.
const size_t PackageSignatureMaxTrailer = 65536;

enum PackageSignatureStatus {
  kPackageSignatureValid = 0,
  kPackageSignatureNotSigned,      // no trailer
  kPackageSignatureUntrusted,      // the chain does not lead to the root
  kPackageSignatureBadSignature,   // the signature does not match the bytes
  kPackageSignatureNoRoot,         // no signer root built into this program
  kPackageSignatureReadError,      // the package could not be read
};

struct PackageSignatureResult {
  PackageSignatureStatus status = kPackageSignatureNotSigned;
  // What failed, for the user: "Package is not signed", "Package signer is
  // not trusted: <reason>", "Package signature does not match", ...
  std::string reason;
  // The length of the signed package bytes (those before the trailer).
  off_t payloadLength = 0;
};

// The signer root built into this program (PEM), empty when none is.
const char* PackageSignatureBuiltInRoot();

// Checks the package open on fd (read with pread; the offset is not used)
// against rootPem, or against the built-in root when rootPem is null.
PackageSignatureResult PackageSignatureCheckFd(int fd, const char* rootPem = nullptr);
// The same for a package held in memory.
PackageSignatureResult PackageSignatureCheckBytes(const void* data, size_t length,
                                                  const char* rootPem = nullptr);

// Makes the trailer that signs length bytes of data with the private key
// keyPem (RSA or EC, PEM, unencrypted) for the certificate chain chainPem
// (the signer's certificate first). False with *error set when the key does
// not match the signer's certificate, a text does not parse, or the package
// bytes end like a certificate block (the trailer could not be told apart).
bool PackageSignatureMakeTrailer(const void* data, size_t length, const std::string& keyPem,
                                 const std::string& chainPem, std::string* trailer, std::string* error);
