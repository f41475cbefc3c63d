// Writes the "CloudConfig.pkg" of a test build: the given vendor
// certificate and the default bootstrap configuration of the test packages,
// whose service addresses answer nothing.
//
// Usage: make_test_cloud_config <vendor certificate PEM> <output file>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "libs/hosted/testdata/CloudConfigGen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_test_cloud_config <vendor certificate PEM> <output file>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || pem.empty()) {
    std::cerr << "make_test_cloud_config: cannot read " << argv[1] << "\n";
    return 1;
  }
  hosted::test::CloudConfigContents contents;
  contents.certificates = {pem};
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pkg.data()), std::streamsize(pkg.length()));
  out.close();
  if (!out) {
    std::cerr << "make_test_cloud_config: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
