// Signs a package for the package-signature check (PackageSignature.h):
//
//   tq_sign_package <signer key PEM> <certificate chain PEM> <input> <output>
//
// writes <input> followed by the trailer to <output> (which may be
// <input>). Tests and the end-to-end harness sign their fake packages
// with it. Exit status 0 on success, 1 with a message on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "Security/PackageSignature.h"

namespace {

bool readFile(const char* path, std::string& out) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buffer, size_t(n));
  close(fd);
  return n == 0;
}

bool writeFile(const char* path, const std::string& data) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  for (size_t done = 0; done < data.size();) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    done += size_t(n);
  }
  return close(fd) == 0;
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
  if (!writeFile(argv[4], package + trailer)) {
    fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
    return 1;
  }
  return 0;
}
