// rdr::BufferedOutStream: an output stream that collects writes in an owned
// buffer and hands them to a device through writeData, which may take only
// part of them. A slow peer makes the buffer grow by doubling up to a
// maximum ("MaxOutBufferSize") before a writer has to wait.
// rdr::BufferedLazyOutStream adds the non-blocking switch;
// rdr::BufferedNBOutStream has a fixed buffer and never reports itself full.
#pragma once

#include <memory>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/rdr/OutStream.h"

namespace plat {
class IntParameter;
}

namespace rdr {

class BufferedOutStream : public OutStream, public plat::NonCopyable {
public:
  static const int DefaultSize = 16384;
  // The window never reaches further than this beyond the written data.
  static const int MaxWindow = 16384;

  // The current value of "MaxOutBufferSize".
  static int maxOutBufferSize();

  // A buffer of size bytes (DefaultSize when negative); the maximum is the
  // larger of size and maximum, a negative maximum meaning the current
  // value of "MaxOutBufferSize".
  explicit BufferedOutStream(int size = -1, int maximum = -1);
  ~BufferedOutStream() override;

  // offset + bytes in the buffer.
  int length() override;
  // Writes out all pending data, waiting when the stream is blocking.
  void flush() override;
  // Bytes written but not yet handed to the device.
  int bufferedBytes() override;
  // The maximum buffer size less the pending bytes.
  int spaceAvailable() override;
  void setThrowErrors(bool flag) override;
  // Makes room for one item of itemSize bytes: writes without waiting, then
  // grows the buffer up to the maximum, then waits for the device. Throws
  // rdr::OutStreamFull "OutStream full" for a buffer of size 0,
  // plat::Exception "BufferedOutStream overrun: buffer size exceeded" for an
  // item larger than the maximum and "BufferedOutStream overrun: unable to
  // write" when a waiting write takes nothing.
  int overrun(int itemSize, int nItems) override;

  // Hands pending data to writeData until all of it is written (true) or
  // writeData takes nothing (false).
  bool writeBuffered(bool wait);
  // One writeData call for the pending data; true when it wrote anything.
  bool writeSome(bool wait);

  // Time-out of blocking writes in milliseconds (30000 to begin with).
  void setTimeout(int ms) { timeoutMs = ms; }
  int getTimeout() const { return timeoutMs; }
  int bufferSize() const { return bufSize; }
  int maxBufferSize() const { return maxBufSize; }
  bool isBlocking() const { return blocking; }
  // A stream throws device errors when throwErrors or blocking is set.
  bool throwsErrors() const { return throwErrors || blocking; }

protected:
  // Writes at most len bytes and returns how many. With wait false it may
  // return 0 (would block); with wait true it returns at least 1 or throws.
  virtual int writeData(const uint8_t* data, int len, bool wait) = 0;

  int bufSize;
  int maxBufSize;
  uint32_t offset;  // modulo 2^32, so that any amount may pass
  int timeoutMs;
  std::unique_ptr<uint8_t[]> buf;
  uint8_t* flushed;
  bool blocking;
  bool throwErrors;

private:
  int pending() const { return int(ptr - flushed); }
  void resetBuffer();
  void moveToStart();
  void setWindow(int itemSize);
};

class BufferedLazyOutStream : public BufferedOutStream {
public:
  explicit BufferedLazyOutStream(int size = -1, int maximum = -1)
      : BufferedOutStream(size, maximum) {}

  // Blocking becomes !flag; then as much pending data as possible is
  // written, waiting only when the stream is now blocking.
  void setNonBlocking(bool flag);
};

class BufferedNBOutStream : public BufferedOutStream {
public:
  // size (DefaultSize when negative) is both buffer size and maximum.
  explicit BufferedNBOutStream(int size = -1)
      : BufferedOutStream(size, size < 0 ? DefaultSize : size) {}

  // Always 2147483647: the stream never reports itself full.
  int spaceAvailable() override;
};

}  // namespace rdr
