// rfb::ColourMap: the palette behind a pixel format that is not true
// colour, and rfb::Colour, four 8-bit channels held as 32-bit values.
#pragma once

#include <cstdint>

namespace rfb {

// red, green, blue, alpha, each 0..255 (alpha 255 is opaque). Operations
// say where a colour is premultiplied by its alpha.
struct Colour {
  uint32_t r, g, b, a;
};

class ColourMap {
public:
  virtual ~ColourMap() {}
  // The colour of index (red, green, blue; 0..255 each).
  virtual void lookup(uint32_t index, uint32_t* r, uint32_t* g, uint32_t* b) const = 0;
  // The index that best shows (r, g, b).
  virtual uint32_t lookupIndex(uint32_t r, uint32_t g, uint32_t b) const = 0;
};

}  // namespace rfb
