// The disk-image tool's "attach" output, read for its mount point: no
// crash; a mount point found starts with "/Volumes/", has no blank at
// either end and comes from one line of the input (whose carriage returns
// the line reader drops).
// fuzz-link: tqSetup
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/tqSetup/DmgExtract.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  rdr::MemInStream in(data, int(size));
  plat::String mountPoint;
  try {
    mountPoint = tqSetup::readMountPoint(in, "/Volumes/");
  } catch (const plat::Exception&) {
    // A line too long for the reader.
    return 0;
  }
  if (mountPoint.isNull()) return 0;
  const char* text = mountPoint.str();
  size_t length = strlen(text);
  FUZZ_CHECK(strncmp(text, "/Volumes/", 9) == 0);
  FUZZ_CHECK(!strchr(" \t\r\n", text[length - 1]));
  FUZZ_CHECK(!strchr(text, '\n'));
  std::string input;
  for (size_t i = 0; i < size; ++i)
    if (data[i] != '\r') input += char(data[i]);
  FUZZ_CHECK(input.find(text) != std::string::npos);
  return 0;
}
