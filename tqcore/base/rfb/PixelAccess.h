// Loads and stores of single pixel values in memory, 1 to 4 bytes each, in
// host order; 3-byte pixels are least significant byte first. Shared by
// the buffers, the converters and the scaler.
#pragma once

#include <cstdint>
#include <cstring>

namespace rfb {

template <int Bytes>
inline uint32_t loadPixel(const uint8_t* p) {
  if (Bytes == 1) return p[0];
  if (Bytes == 2) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
  }
  if (Bytes == 3) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

template <int Bytes>
inline void storePixel(uint8_t* p, uint32_t v) {
  if (Bytes == 1) {
    p[0] = uint8_t(v);
  } else if (Bytes == 2) {
    uint16_t s = uint16_t(v);
    memcpy(p, &s, 2);
  } else if (Bytes == 3) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
  } else {
    memcpy(p, &v, 4);
  }
}

// The same with the size chosen at run time; another size loads 0 and
// stores nothing.
inline uint32_t loadPixel(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return loadPixel<1>(p);
    case 2: return loadPixel<2>(p);
    case 3: return loadPixel<3>(p);
    case 4: return loadPixel<4>(p);
  }
  return 0;
}

inline void storePixel(uint8_t* p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1: storePixel<1>(p, v); break;
    case 2: storePixel<2>(p, v); break;
    case 3: storePixel<3>(p, v); break;
    case 4: storePixel<4>(p, v); break;
  }
}

}  // namespace rfb
