// The PNG fixtures of the image tests (made by make_pngs.py beside this
// file) and small helpers to look at decoded pixels.
#pragma once

#include <string>
#include <vector>

#include "testsupport/TempDir.h"
#include "testsupport/TestPki.h"
#include "tqcore/base/rfb/FullFramePixelBuffer.h"

namespace tqutil {
namespace fixtures {

// The bytes of testdata/<name>.
inline std::string png(const std::string& name) {
  return testsupport::readFile(testsupport::sourceFile("tqcore/base/tqutil/testdata/" + name));
}

// The pixel values of a 32-bit buffer, row by row.
inline std::vector<uint32_t> pixels(rfb::FullFramePixelBuffer& pb) {
  std::vector<uint32_t> out;
  for (int y = pb.getRect().tl.y; y < pb.getRect().br.y; y++)
    for (int x = pb.getRect().tl.x; x < pb.getRect().br.x; x++) out.push_back(pb.getPixel(rfb::Point(x, y)));
  return out;
}

// The colour of (x, y) in the sized RGBA fixtures, as make_pngs.py makes
// it: a << 24 | r << 16 | g << 8 | b, not premultiplied.
inline uint32_t patternPixel(int x, int y) {
  uint32_t r = x * 23 % 256, g = y * 29 % 256, b = (x + y) * 11 % 256, a = 255 - (x * 7 + y * 5) % 128;
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace fixtures
}  // namespace tqutil
