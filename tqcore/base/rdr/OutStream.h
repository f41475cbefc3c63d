// rdr::OutStream: the abstract output byte stream. Bytes go into an inline
// write window [ptr, end); when it is full the virtual overrun drains or
// grows it. Integers are written big-endian.
#pragma once

#include <cstdint>
#include <cstring>

#include "tqcore/base/rdr/Exceptions.h"

namespace rdr {

class OutStream {
public:
  virtual ~OutStream() {}

  // Copies len bytes into the window, calling overrun(1, remaining) whenever
  // it is full; a return of n items is taken as n bytes of room.
  virtual void writeBytes(const void* data, int len) {
    // The common case: everything fits in the window.
    if (len > 0 && len <= end - ptr) {
      memcpy(ptr, data, size_t(len));
      ptr += len;
      return;
    }
    writeBytesSlow(static_cast<const uint8_t*>(data), len);
  }
  // Total bytes written to the stream so far.
  virtual int length() = 0;
  // Pushes buffered bytes towards the device (nothing here).
  virtual void flush();
  // The innermost stream of a chain of layered streams (this one here).
  virtual OutStream* underlying();
  // Bytes written but not yet handed to the device: 0 for an innermost
  // stream, else the underlying stream's count.
  virtual int bufferedBytes();
  // How many more bytes can be written before the stream would block or be full.
  virtual int spaceAvailable() = 0;
  // Half-closes the stream for writing; true when complete (false here).
  virtual bool shutdown();
  // Whether device errors are thrown or only logged (nothing here).
  virtual void setThrowErrors(bool flag);
  // Makes room in the window for at least one item of itemSize bytes and
  // returns how many of nItems fit now. Layered streams call it on the
  // stream beneath them.
  virtual int overrun(int itemSize, int nItems) = 0;

  void writeU8(uint8_t v) {
    if (end - ptr < 1) overrun(1, 1);
    *ptr++ = v;
  }
  void writeU16(uint16_t v) {
    if (end - ptr < 2) overrun(2, 1);
    ptr[0] = uint8_t(v >> 8);
    ptr[1] = uint8_t(v);
    ptr += 2;
  }
  void writeU32(uint32_t v) {
    if (end - ptr < 4) overrun(4, 1);
    ptr[0] = uint8_t(v >> 24);
    ptr[1] = uint8_t(v >> 16);
    ptr[2] = uint8_t(v >> 8);
    ptr[3] = uint8_t(v);
    ptr += 4;
  }

  // The byte length of text (up to its NUL, at most maxLen bytes when maxLen
  // is not negative; 0 for null) as a U32, then the bytes.
  void writeString(const char* text, int maxLen = -1);
  // One length byte, min(length, 255), then that many bytes: a longer text
  // is cut to its first 255 bytes.
  void writeShortString(const char* text);

  uint8_t* getPtr() const { return ptr; }
  uint8_t* getEnd() const { return end; }
  // Moves ptr to p after the caller wrote into the window directly
  // (fatal assertion "p >= ptr && p <= end").
  void setPtr(uint8_t* p) {
    if (p < ptr || p > end) failedSetPtr(p);
    ptr = p;
  }

protected:
  OutStream() : ptr(nullptr), end(nullptr) {}

  uint8_t* ptr;
  uint8_t* end;

private:
  // writeBytes across refills of the window.
  [[gnu::noinline]] void writeBytesSlow(const uint8_t* p, int len);
  // The fatal assertion of setPtr, out of line so that setPtr inlines.
  [[gnu::cold, gnu::noinline]] void failedSetPtr(const uint8_t* p) const;
};

}  // namespace rdr
