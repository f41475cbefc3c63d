// rdr::MemIoStream: an in-memory pipe of equal-sized buffers, written on its
// output side and read (transactionally) on its input side, with
// notifications to its owner (the TLS layer keeps its plaintext queues in
// it). Its state can be serialized and read back.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/base/rdr/Serializable.h"

namespace rdr {

class MemIoStream : public InStream, public OutStream, public Serializable, public plat::NonCopyable {
public:
  class Callback {
  public:
    // Unread data was published, or the stream was closed or holds an error.
    virtual void dataAvailable(MemIoStream& stream) = 0;
    // The writer has room again.
    virtual void spaceAvailable(MemIoStream& stream) = 0;
    // The owner's own count of buffered output bytes.
    virtual int bufferedBytes() = 0;
    // The stream was shut down; true when the shutdown is complete.
    virtual bool shutdown(MemIoStream& stream) = 0;
    virtual ~Callback() {}
  };

  static const int DefaultBufSize = 2048;

  // maxSize negative: unlimited; bufSize negative: DefaultBufSize.
  explicit MemIoStream(Callback* callback = nullptr, int maxSize = -1, int bufSize = -1);
  ~MemIoStream() override;

  // maxBufs becomes ceiling(maxSize / bufSize) + 1 (maxSize negative:
  // 2147483647 / bufSize).
  void setMaxSize(int maxSize);
  void setCallback(Callback* cb) { callback = cb; }
  // Stores a copy of error; the reader gets it once the data is read.
  void setError(const plat::Exception& error);
  bool isClosedForWriting() const { return closedForWriting; }
  int bufferSize() const { return bufSize; }
  int maxBuffers() const { return maxBufs; }

  // Input side.
  int pos() override;
  // Besides the base work, gives the buffers before the reader's back;
  // tells the callback spaceAvailable when that frees a stopped writer.
  int setCheckpoint() override;
  // Back to the checkpoint, which lies in the first buffer.
  void rewind() override;

  // Output side.
  // Total bytes written.
  int length() override;
  // Publishes what was written to the reader and tells the callback.
  void flush() override;
  // Room in the writer's buffer plus the buffers still allowed.
  int spaceAvailable() override;
  // Closes the stream for writing, flushes, and returns the callback's
  // answer (true without one).
  bool shutdown() override;
  // Moves the writer to a new buffer. Throws rdr::PipeException once closed
  // for writing, rdr::OutStreamFull "MemIoStream: maxBufs exceeded" at the
  // last allowed buffer, plat::Exception "MemIoStream: item exceeds buffer
  // size" for an item larger than a buffer.
  int overrun(int itemSize, int nItems) override;

  // The written form: see the .cpp. Read it back into a stream with the same
  // buffer size; a state that does not fit its buffers (the writer not in
  // the last one, a count or offset out of range) throws plat::Exception
  // "MemIoStream: bad serialized state".
  //
  // The form records where published data ends only in the reader's buffer.
  // When the writer is in a later buffer, restoring publishes everything
  // written there, as a flush would: bytes written but not yet flushed
  // become readable. A published end of its own for the writer's buffer
  // would change the form that saved states already use.
  void serialize(OutStream& out) override;
  void deserialize(InStream& in) override;

protected:
  // Moves to the next buffer when the current one is read. With no data
  // left: the stored error, rdr::EndOfStream "End of in-memory IO stream"
  // once closed for writing, else false.
  bool overrun(int nItems) override;

private:
  struct Buf {
    uint8_t* start;
    uint8_t* end;  // end of the data published in it
  };

  uint8_t* newBuffer();
  void freeBuffer(uint8_t* p);
  void publish();
  int unread();
  bool noData();
  void clearQueue();

  int bufSize;
  int maxBufs;
  std::deque<Buf> queue;
  std::vector<uint8_t*> spare;
  int readerIdx;
  int writerIdx;
  // Byte counts from the start of the stream, modulo 2^32 so that a stream
  // may carry any amount; pos() and length() hand them out as int.
  uint32_t headPos;     // bytes before the first buffer
  uint32_t readerBase;  // bytes before the reader's buffer
  uint32_t writerBase;  // bytes before the writer's buffer
  bool closedForWriting;
  std::unique_ptr<plat::Exception> error;
  Callback* callback;
};

}  // namespace rdr
