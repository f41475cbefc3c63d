// Writes the "CloudConfig.pkg" of a test build: the given vendor
// certificate and the default bootstrap configuration of the test packages,
// whose service addresses answer nothing.
//
// Usage: make_test_cloud_config <vendor certificate PEM> <output file>
#include <cstdio>
#include <string>

#include "libs/hosted/testdata/CloudConfigGen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_test_cloud_config <vendor certificate PEM> <output file>\n");
    return 2;
  }
  std::string pem;
  if (FILE* in = fopen(argv[1], "rbe")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;) pem.append(buf, n);
    fclose(in);
  }
  if (pem.empty()) {
    fprintf(stderr, "make_test_cloud_config: cannot read %s\n", argv[1]);
    return 1;
  }
  hosted::test::CloudConfigContents contents;
  contents.certificates = {pem};
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  FILE* out = fopen(argv[2], "wbe");
  bool written = out && fwrite(pkg.data(), 1, size_t(pkg.length()), out) == size_t(pkg.length());
  if (out && fclose(out) != 0) written = false;
  if (!written) {
    fprintf(stderr, "make_test_cloud_config: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
