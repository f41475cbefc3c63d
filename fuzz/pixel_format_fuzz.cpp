// Pixel formats: the first 16 bytes as a format from a peer, the rest as a
// format's text. Beyond "no crash": the wire form reads back the same, a
// compact text form parses back to the same text, a parsed text is a valid
// format, and a valid true-colour format decodes pixels into 0..255.
// fuzz-link: rfb
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rfb/PixelFormat.h"

namespace {

std::string wire(const rfb::PixelFormat& pf) {
  rdr::MemOutStream out;
  pf.write(&out);
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.length()));
}

// The compact layout at the end of a printed format ("rgb565"), or "".
std::string compactForm(const char* text) {
  const char* last = strrchr(text, ' ');
  std::string word = last ? last + 1 : text;
  if (word.size() != 6 || (word.compare(0, 3, "rgb") != 0 && word.compare(0, 3, "bgr") != 0)) return "";
  for (size_t i = 3; i < 6; i++)
    if (word[i] < '1' || word[i] > '9') return "";
  return word;
}

void checkFormat(const uint8_t* data) {
  rdr::MemInStream in(data, 16);
  rfb::PixelFormat pf;
  pf.read(&in);
  std::string bytes = wire(pf);
  rdr::MemInStream again(bytes.data(), int(bytes.size()));
  rfb::PixelFormat back;
  back.read(&again);
  FUZZ_CHECK(wire(back) == bytes);

  rfb::PixelFormat::Text text = pf.print();
  FUZZ_CHECK(strlen(text.str()) < sizeof(text.buf));
  std::string compact = compactForm(text.str());
  if (!compact.empty() && pf.trueColour) {
    rfb::PixelFormat parsed;
    FUZZ_CHECK(parsed.parse(compact.c_str()));
    FUZZ_CHECK(compactForm(parsed.print().str()) == compact);
  }
  if (pf.isValid() && pf.trueColour) {
    for (uint32_t p : {0u, 0xffffffffu, 0x12345678u}) {
      rfb::Colour c;
      pf.decodePixel(p, &c, nullptr);
      FUZZ_CHECK(c.r <= 255 && c.g <= 255 && c.b <= 255 && c.a <= 255);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 16) checkFormat(data);
  std::string text(reinterpret_cast<const char*>(data) + (size >= 16 ? 16 : 0),
                   size >= 16 ? size - 16 : size);
  rfb::PixelFormat pf;
  if (pf.parse(text.c_str())) FUZZ_CHECK(pf.isValid());
  return 0;
}
