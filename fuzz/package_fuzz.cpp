// Package files: the search for a package inside a file and the reading of
// its records, from a file and from memory. No crash, failures only as
// plat::Exception, and the sections read are written and read back unchanged.
// fuzz-link: hosted
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "libs/hosted/Package.h"
#include "tqcore/base/rdr/FileInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

void checkRoundTrip(const hosted::Package& package) {
  hosted::PackageWriter writer;
  for (const auto& section : package) writer.addSection(section.first.c_str(), section.second);
  rdr::MemOutStream out;
  writer.write(out);
  hosted::PackageReader back(out.length(), out.data());
  FUZZ_CHECK(back.package().size() == package.size());
  for (const auto& section : package) {
    const plat::MBuf<unsigned char>& data = back.getSection(section.first.c_str());
    FUZZ_CHECK(data.length() == section.second.length());
    FUZZ_CHECK(data.length() == 0 || memcmp(data.data(), section.second.data(), size_t(data.length())) == 0);
  }
  FUZZ_CHECK(hosted::packageChecksum(package).length() == 20);
  hosted::packageSignedData(package);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  try {
    hosted::PackageReader reader(int(size), data);
    checkRoundTrip(reader.package());
  } catch (const plat::Exception&) {
  }
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!file) return 0;
  try {
    hosted::PackageReader::locate(file);
    hosted::Package package;
    rdr::FileInStream in(file, false);
    hosted::PackageReader::readSections(in, package, int64_t(size), "End of file");
    checkRoundTrip(package);
  } catch (const plat::Exception&) {
  }
  fclose(file);
  return 0;
}
