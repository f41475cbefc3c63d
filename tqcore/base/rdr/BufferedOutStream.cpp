/*
 * Implements the buffered output stream. Written bytes wait in buf between flushed and ptr, end
 * bounds the window the writer may fill, and offset counts the bytes dropped from the front, so
 * length is offset plus ptr's position. overrun first writes what the device takes without
 * waiting, then doubles the buffer up to maxBufSize, and only then waits for the device. It
 * finally compacts the pending bytes to the start and sets a new window. The default maximum comes
 * from the "MaxOutBufferSize" parameter, read when each stream is built.
 */
#include "tqcore/base/rdr/BufferedOutStream.h"

#include <climits>
#include <cstring>

#include "tqcore/base/plat/ConfigParameter.h"

namespace rdr {

namespace {

// A function-local static is constructed on its first call, so the registration below and
// maxOutBufferSize share one initialized object whatever the order of static initialization; it
// defaults to 134217728 with a minimum of 16384.
plat::IntParameter& maxOutBufferSizeParam() {
  static plat::IntParameter param(
      "MaxOutBufferSize",
      "The maximum number of bytes to buffer internally when writing to slow connections.  "
      "Larger values improve concurrency, smaller values reduce memory usage.  "
      "Changes to this setting affect new connections only.",
      134217728, false, nullptr, 16384, INT_MAX);
  return param;
}

// Registered with the global configuration before main, like every parameter.
plat::IntParameter& registeredParam = maxOutBufferSizeParam();

int minInt(int a, int b) { return a < b ? a : b; }

}  // namespace

int BufferedOutStream::maxOutBufferSize() { return maxOutBufferSizeParam().getInt(); }

BufferedOutStream::BufferedOutStream(int size, int maximum)
    : bufSize(size < 0 ? DefaultSize : size), offset(0), timeoutMs(30000), blocking(true),
      throwErrors(true) {
  if (maximum < 0) maximum = maxOutBufferSize();
  // The maximum is never below the buffer size: size 100 with maximum 10 gives 100.
  maxBufSize = maximum > bufSize ? maximum : bufSize;
  buf.reset(new uint8_t[size_t(bufSize)]);
  ptr = flushed = buf.get();
  // The window is capped at MaxWindow, so writing past it goes through overrun.
  end = ptr + minInt(bufSize, MaxWindow);
}

BufferedOutStream::~BufferedOutStream() {}

int BufferedOutStream::length() { return int(offset + uint32_t(ptr - buf.get())); }

void BufferedOutStream::flush() { writeBuffered(blocking); }

int BufferedOutStream::bufferedBytes() { return pending(); }

int BufferedOutStream::spaceAvailable() { return maxBufSize - pending(); }

void BufferedOutStream::setThrowErrors(bool flag) { throwErrors = flag; }

void BufferedOutStream::resetBuffer() {
  // Called only once flushed has reached ptr, so every byte up to ptr is out and offset absorbs
  // it.
  offset += uint32_t(ptr - buf.get());
  ptr = flushed = buf.get();
  end = ptr + minInt(bufSize, MaxWindow);
}

bool BufferedOutStream::writeBuffered(bool wait) {
  while (flushed < ptr) {
    int n = writeData(flushed, pending(), wait);
    // The unwritten bytes stay pending between flushed and ptr.
    if (n <= 0) return false;
    flushed += n;
  }
  resetBuffer();
  return true;
}

bool BufferedOutStream::writeSome(bool wait) {
  if (flushed >= ptr) return false;
  int n = writeData(flushed, pending(), wait);
  if (n <= 0) return false;
  flushed += n;
  // A partial write keeps the pointers, so later writes append behind the pending bytes.
  if (flushed == ptr) resetBuffer();
  return true;
}

void BufferedOutStream::moveToStart() {
  // The bytes before flushed are already written; sliding the pending bytes down frees that space.
  int dropped = int(flushed - buf.get());
  if (dropped == 0) return;
  int n = pending();
  memmove(buf.get(), flushed, size_t(n));
  offset += uint32_t(dropped);
  flushed = buf.get();
  ptr = flushed + n;
}

void BufferedOutStream::setWindow(int itemSize) {
  int used = int(ptr - buf.get());
  // The window reaches at most MaxWindow beyond the data, but never stops
  // short of the item room was just made for.
  int reach = used + (itemSize > MaxWindow ? itemSize : MaxWindow);
  end = buf.get() + minInt(bufSize, reach);
}

int BufferedOutStream::overrun(int itemSize, int nItems) {
  // A zero-size buffer can never hold an item.
  if (bufSize == 0) throw OutStreamFull("OutStream full");
  if (itemSize > maxBufSize) throw plat::Exception("BufferedOutStream overrun: buffer size exceeded");

  // Whatever the device takes now, without waiting.
  writeBuffered(false);

  while (bufSize - pending() < itemSize) {
    if (bufSize < maxBufSize) {
      // Doubling is capped at the maximum: with a maximum of 40000, 16384 becomes 32768 and then
      // 40000.
      int newSize = bufSize > maxBufSize / 2 ? maxBufSize : 2 * bufSize;
      int n = pending();
      uint8_t* block = new uint8_t[size_t(newSize)];
      memcpy(block, flushed, size_t(n));
      // The written bytes before flushed are not copied, so offset absorbs them to keep length
      // unchanged.
      offset += uint32_t(flushed - buf.get());
      buf.reset(block);
      bufSize = newSize;
      flushed = block;
      ptr = block + n;
    } else {
      // Once at the maximum this waits, whether or not the stream is blocking.
      int n = writeData(flushed, pending(), true);
      if (n <= 0) throw plat::Exception("BufferedOutStream overrun: unable to write");
      flushed += n;
    }
  }
  moveToStart();
  setWindow(itemSize);

  int room = int(end - ptr);
  // The 64-bit product cannot overflow; the loop and setWindow leave room for at least one item,
  // so the answer is at least 1.
  if (int64_t(itemSize) * nItems <= room) return nItems;
  return room / itemSize;
}

void BufferedLazyOutStream::setNonBlocking(bool flag) {
  blocking = !flag;
  // Switching mode pushes out pending data at once: all of it when now blocking, otherwise what
  // the device takes.
  writeBuffered(blocking);
}

int BufferedNBOutStream::spaceAvailable() { return INT_MAX; }

}  // namespace rdr
