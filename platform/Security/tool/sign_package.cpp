// Signs a package for the package-signature check (PackageSignature.h):
//
//   tq_sign_package <signer key PEM> <certificate chain PEM> <input> <output>
//
// writes <input> followed by the trailer to <output> (which may be
// <input>). Tests and the end-to-end harness sign their fake packages
// with it. Exit status 0 on success, 1 with a message on standard error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Security/PackageSignature.h"

namespace {

bool readFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s <signer key PEM> <certificate chain PEM> <input> <output>\n", argv[0]);
    return 1;
  }
  std::string key, chain, package;
  for (auto [path, out] : {std::pair<const char*, std::string*>{argv[1], &key}, {argv[2], &chain}, {argv[3], &package}}) {
    if (!readFile(path, *out)) {
      fprintf(stderr, "%s: cannot read %s\n", argv[0], path);
      return 1;
    }
  }
  std::string trailer, error;
  if (!PackageSignatureMakeTrailer(package.data(), package.size(), key, chain, &trailer, &error)) {
    fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
  out << package << trailer;
  out.close();
  if (!out) {
    fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
    return 1;
  }
  return 0;
}
