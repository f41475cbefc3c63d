// PNG reading: any bytes as a PNG resource. Beyond "no crash": a file that
// reads gives a size within 1..32767 and one of the two formats, and its
// rows decode into a buffer of its size (images above 4 million pixels are
// skipped to bound memory); every failure is a PngException.
// fuzz-link: rfb tqutil
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/PngFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libpng prints its warnings on stderr.
  fuzzQuietStderr();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool premultiply = size % 2 == 1;
  try {
    tqutil::PngFile file(data, size, premultiply, "fuzz");
    rfb::Point dim = file.getSize();
    FUZZ_CHECK(dim.x >= 1 && dim.x <= 32767 && dim.y >= 1 && dim.y <= 32767);
    const rfb::PixelFormat& pf = file.getPf();
    FUZZ_CHECK(pf.equal(tqutil::PngFile::rgbFormat()) || pf.equal(tqutil::PngFile::rgbaFormat()));
    if (int64_t(dim.x) * dim.y > 4000000) return 0;
    rfb::ManagedPixelBuffer pb(pf, rfb::Rect(0, 0, dim.x, dim.y));
    file.getImage(&pb, rfb::Point(0, 0));
  } catch (const tqutil::PngException&) {
  }
  return 0;
}
