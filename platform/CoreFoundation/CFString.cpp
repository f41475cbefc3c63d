/*
 * Strings are stored as UTF-8 text with their UTF-16 length, computed once by utf16Length, which
 * also serves as the validity check. Constant strings are interned in a process-wide map under a
 * mutex and never freed. Created strings are checked against the requested encoding first, reads
 * copy the stored bytes back, and comparison goes by raw bytes.
 */
#include "CoreFoundation/CFString.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CoreFoundation/CFInternal.h"

// The lead byte gives the count of continuation bytes and its payload bits, and each continuation
// adds six bits. E.g. F0 9F 98 80 decodes to U+1F600, above U+FFFF, so it counts two units.
CFIndex cfstandin::utf16Length(const char* text, size_t size) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  CFIndex units = 0;
  size_t i = 0;
  while (i < size) {
    unsigned char c = s[i];
    int extra;
    uint32_t cp;
    if (c < 0x80) {
      extra = 0;
      cp = c;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1;
      cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2;
      cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return -1;
    }
    // The last continuation byte must lie within size; e.g. a two-byte lead as the final byte
    // gives i + 1 == size and is refused.
    if (i + extra >= size)
      return -1;
    for (int k = 1; k <= extra; k++) {
      unsigned char cc = s[i + k];
      if ((cc & 0xc0) != 0x80)
        return -1;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // The smallest value each length may encode; e.g. C0 80 decodes to 0, below 0x80, so it is
    // refused as overlong.
    static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return -1;
    units += cp >= 0x10000 ? 2 : 1;
    i += extra + 1;
  }
  return units;
}

namespace {

bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80)
      return false;
  return true;
}

}  // namespace

// The map is never deleted and owns each string, so a returned pointer stays valid for the whole
// run, also during exit.
CFStringRef CFStringMakeConstantString(const char* text) {
  static std::mutex mutex;
  static auto* table = new std::map<std::string, std::unique_ptr<__CFString>>;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<__CFString>& slot = (*table)[text];
  if (!slot)
    slot.reset(new __CFString(text, cfstandin::utf16Length(text, strlen(text)), true));
  return slot.get();
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr,
                                      CFStringEncoding encoding) {
  if (!cStr)
    return nullptr;
  std::string text(cStr);
  // ASCII input must have no byte of 0x80 or above, and any encoding other than ASCII or UTF-8
  // gives null.
  if (encoding == kCFStringEncodingASCII && !isAscii(text))
    return nullptr;
  if (encoding != kCFStringEncodingASCII && encoding != kCFStringEncodingUTF8)
    return nullptr;
  // Both accepted encodings are then checked as UTF-8; a negative length gives null.
  CFIndex len = cfstandin::utf16Length(text.data(), text.size());
  if (len < 0)
    return nullptr;
  return new __CFString(std::move(text), len, false);
}

CFIndex CFStringGetLength(CFStringRef str) {
  return str->utf16Length;
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  // ASCII output is refused when any stored byte is non-ASCII; UTF-8 always passes this test.
  if (encoding == kCFStringEncodingASCII ? !isAscii(str->text)
                                         : encoding != kCFStringEncodingUTF8)
    return false;
  // The buffer must hold the text and its NUL: e.g. a 5-byte text needs bufferSize 6 or more.
  if (!buffer || bufferSize <= 0 || str->text.size() + 1 > size_t(bufferSize))
    return false;
  memcpy(buffer, str->text.c_str(), str->text.size() + 1);
  return true;
}

// Byte order of UTF-8 matches code-point order; the options are ignored.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags) {
  int r = a->text.compare(b->text);
  return r < 0 ? kCFCompareLessThan : r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFTypeID CFStringGetTypeID() {
  return cfstandin::TypeString;
}
