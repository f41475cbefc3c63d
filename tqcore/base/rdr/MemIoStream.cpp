#include "tqcore/base/rdr/MemIoStream.h"

#include <climits>
#include <cstring>

namespace rdr {

namespace {
// Released buffers kept for the writer to use again.
const size_t MaxSpare = 4;
}  // namespace

MemIoStream::MemIoStream(Callback* cb, int maxSize, int bufSize_)
    : bufSize(bufSize_ > 0 ? bufSize_ : DefaultBufSize), maxBufs(0), readerIdx(0), writerIdx(0),
      headPos(0), readerBase(0), writerBase(0), closedForWriting(false), callback(cb) {
  setMaxSize(maxSize);
}

MemIoStream::~MemIoStream() {
  clearQueue();
  for (uint8_t* p : spare) delete[] p;
}

void MemIoStream::clearQueue() {
  for (Buf& b : queue) delete[] b.start;
  queue.clear();
}

void MemIoStream::setMaxSize(int maxSize) {
  if (maxSize < 0) {
    maxBufs = INT_MAX / bufSize;
    return;
  }
  // One-byte buffers and a maximum near 2 GiB would count past INT_MAX.
  int64_t n = (int64_t(maxSize) + bufSize - 1) / bufSize + 1;
  maxBufs = n > INT_MAX ? INT_MAX : int(n);
}

void MemIoStream::setError(const plat::Exception& e) { error.reset(new plat::Exception(e)); }

uint8_t* MemIoStream::newBuffer() {
  if (!spare.empty()) {
    uint8_t* p = spare.back();
    spare.pop_back();
    return p;
  }
  return new uint8_t[size_t(bufSize)];
}

void MemIoStream::freeBuffer(uint8_t* p) {
  if (spare.size() < MaxSpare)
    spare.push_back(p);
  else
    delete[] p;
}

// ---- input side ----

int MemIoStream::pos() {
  if (queue.empty()) return int(headPos);
  return int(readerBase + uint32_t(InStream::ptr - queue[size_t(readerIdx)].start));
}

int MemIoStream::setCheckpoint() {
  InStream::setCheckpoint();
  if (readerIdx == 0) return checkpointPos;
  bool writerStopped = writerIdx == maxBufs - 1;
  for (int i = 0; i < readerIdx; i++) {
    freeBuffer(queue.front().start);
    queue.pop_front();
  }
  headPos = readerBase;
  writerIdx -= readerIdx;
  readerIdx = 0;
  if (writerStopped && callback) callback->spaceAvailable(*this);
  return checkpointPos;
}

void MemIoStream::rewind() {
  InStream::rewind();
  if (queue.empty()) return;
  readerIdx = 0;
  readerBase = headPos;
  InStream::end = queue.front().end;
}

bool MemIoStream::noData() {
  if (error) throw plat::Exception(*error);
  if (closedForWriting) throw EndOfStream("End of in-memory IO stream");
  return false;
}

bool MemIoStream::overrun(int) {
  if (queue.empty()) return noData();
  for (;;) {
    Buf& b = queue[size_t(readerIdx)];
    InStream::end = b.end;
    if (InStream::ptr < InStream::end) return true;
    if (readerIdx >= writerIdx) return noData();
    readerBase += uint32_t(b.end - b.start);
    readerIdx++;
    InStream::ptr = InStream::end = queue[size_t(readerIdx)].start;
  }
}

// ---- output side ----

void MemIoStream::publish() {
  if (queue.empty()) return;
  queue[size_t(writerIdx)].end = OutStream::ptr;
  if (readerIdx == writerIdx) InStream::end = OutStream::ptr;
}

int MemIoStream::unread() {
  if (queue.empty()) return 0;
  const Buf& w = queue[size_t(writerIdx)];
  return int(writerBase + uint32_t(w.end - w.start) - uint32_t(pos()));
}

int MemIoStream::length() {
  if (queue.empty()) return int(writerBase);
  return int(writerBase + uint32_t(OutStream::ptr - queue[size_t(writerIdx)].start));
}

void MemIoStream::flush() {
  publish();
  if (!callback) return;
  if (unread() > 0 || closedForWriting || error) callback->dataAvailable(*this);
  if (spaceAvailable() > 0 && !closedForWriting) callback->spaceAvailable(*this);
}

int MemIoStream::spaceAvailable() {
  int64_t room;
  if (queue.empty())
    room = int64_t(maxBufs) * bufSize;
  else
    room = int64_t(OutStream::end - OutStream::ptr) + int64_t(maxBufs - 1 - writerIdx) * bufSize;
  if (room < 0) room = 0;
  return room > INT_MAX ? INT_MAX : int(room);
}

bool MemIoStream::shutdown() {
  closedForWriting = true;
  flush();
  return callback ? callback->shutdown(*this) : true;
}

int MemIoStream::overrun(int itemSize, int nItems) {
  if (closedForWriting) throw PipeException("Stream closed for writing");
  if (!queue.empty() && writerIdx >= maxBufs - 1) {
    publish();
    if (callback && unread() > 0) callback->dataAvailable(*this);
    throw OutStreamFull("MemIoStream: maxBufs exceeded");
  }
  if (itemSize > bufSize) throw plat::Exception("MemIoStream: item exceeds buffer size");
  uint8_t* block = newBuffer();
  if (queue.empty()) {
    queue.push_back({block, block});
    readerIdx = writerIdx = 0;
    InStream::ptr = InStream::end = checkpointPtr = block;
    readerBase = writerBase = headPos;
  } else {
    publish();
    const Buf& w = queue[size_t(writerIdx)];
    writerBase += uint32_t(w.end - w.start);
    queue.push_back({block, block});
    writerIdx++;
  }
  OutStream::ptr = block;
  OutStream::end = block + bufSize;
  int fit = bufSize / itemSize;
  return fit < nItems ? fit : nItems;
}

// ---- serialized form ----
//
// All integers U32 big-endian: maxBufs; reader's buffer index; writer's
// buffer index; closedForWriting (one byte); the number of buffers N and the
// N buffers, bufSize bytes each; reader ptr and end as offsets into the
// reader's buffer; the checkpoint as an offset into the first buffer and the
// checkpoint position; the rewindable flag (one byte); writer ptr and end as
// offsets into the writer's buffer.
//
// The form has no room for a buffer that the writer left before its end (an
// item that did not fit), so the data is written packed: every buffer before
// the writer's is full.

void MemIoStream::serialize(OutStream& out) {
  int n = queue.empty() ? 0 : writerIdx + 1;
  // Logical offset of each buffer's data; 64-bit, as buffers may hold more
  // than INT_MAX bytes between them.
  std::vector<int64_t> starts(size_t(n) + 1, 0);
  for (int i = 0; i < n; i++) {
    const Buf& b = queue[size_t(i)];
    uint8_t* dataEnd = i == writerIdx ? OutStream::ptr : b.end;
    starts[size_t(i) + 1] = starts[size_t(i)] + (dataEnd - b.start);
  }
  int64_t w = starts[size_t(n)];
  int64_t r = 0, pub = 0, cp = 0;
  if (n > 0) {
    r = starts[size_t(readerIdx)] + (InStream::ptr - queue[size_t(readerIdx)].start);
    pub = starts[size_t(writerIdx)] + (queue[size_t(writerIdx)].end - queue[size_t(writerIdx)].start);
    cp = checkpointPtr - queue.front().start;
  }
  int64_t wIdx = w == 0 ? 0 : (w - 1) / bufSize;
  int64_t rIdx = r == 0 ? 0 : (r - 1) / bufSize;
  int64_t packed = n == 0 ? 0 : wIdx + 1;

  out.writeU32(uint32_t(maxBufs));
  out.writeU32(uint32_t(rIdx));
  out.writeU32(uint32_t(wIdx));
  out.writeU8(closedForWriting);
  out.writeU32(uint32_t(packed));
  for (int i = 0; i < n; i++) {
    const Buf& b = queue[size_t(i)];
    out.writeBytes(b.start, int(starts[size_t(i) + 1] - starts[size_t(i)]));
  }
  for (int64_t pad = packed * bufSize - w; pad > 0; pad--) out.writeU8(0);
  int64_t readerEnd = rIdx == wIdx ? pub - rIdx * bufSize : bufSize;
  out.writeU32(uint32_t(n == 0 ? 0 : r - rIdx * bufSize));
  out.writeU32(uint32_t(n == 0 ? 0 : readerEnd));
  out.writeU32(uint32_t(cp));
  out.writeU32(uint32_t(checkpointPos));
  out.writeU8(rewindable);
  out.writeU32(uint32_t(n == 0 ? 0 : w - wIdx * bufSize));
  out.writeU32(uint32_t(n == 0 ? 0 : bufSize));
}

void MemIoStream::deserialize(InStream& in) {
  const char* bad = "MemIoStream: bad serialized state";
  uint32_t newMaxBufs = in.readU32();
  uint32_t rIdx = in.readU32();
  uint32_t wIdx = in.readU32();
  bool closed = in.readU8() != 0;
  uint32_t n = in.readU32();
  // No more buffers than setMaxSize can allow, and a count that is an int.
  uint32_t mostBufs = uint32_t(INT_MAX / bufSize) + 2;
  if (mostBufs > uint32_t(INT_MAX)) mostBufs = uint32_t(INT_MAX);
  if (newMaxBufs == 0 || newMaxBufs > mostBufs || n > newMaxBufs) throw plat::Exception(bad);
  // The writer is in the last buffer and the reader not after it: the form
  // is written packed, and a writer elsewhere would write into one block
  // while its position is counted in another.
  if (n > 0 && (rIdx > wIdx || wIdx != n - 1)) throw plat::Exception(bad);

  // Owned here until the whole state is read and checked. One buffer at a
  // time, each filled before the next is made: a count that the bytes do not
  // back ends at the end of the input.
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  for (uint32_t i = 0; i < n; i++) {
    blocks.emplace_back(new uint8_t[size_t(bufSize)]);
    uint8_t* block = blocks.back().get();
    const uint8_t* src = in.readBytes(block, bufSize);
    if (src != block) memcpy(block, src, size_t(bufSize));
  }
  uint32_t readerPtr = in.readU32(), readerEnd = in.readU32();
  uint32_t cp = in.readU32();
  uint32_t cpPos = in.readU32();
  bool canRewind = in.readU8() != 0;
  uint32_t writerPtr = in.readU32(), writerEnd = in.readU32();
  uint32_t size = uint32_t(bufSize);
  if (readerPtr > readerEnd || readerEnd > size || cp > size || writerPtr > writerEnd ||
      writerEnd > size)
    throw plat::Exception(bad);
  // Without buffers there is nothing for an index or offset to point into.
  if (n == 0 && (rIdx | wIdx | readerPtr | readerEnd | cp | writerPtr | writerEnd) != 0)
    throw plat::Exception(bad);
  if (n > 0) {
    // The reader's buffer ends where its data was published: at the written
    // bytes' end at most when the writer shares it, else at the buffer's end.
    if (rIdx == wIdx ? readerEnd > writerPtr : readerEnd != size) throw plat::Exception(bad);
    if (rIdx == 0 && readerPtr < cp) throw plat::Exception(bad);
  }

  std::deque<Buf> fresh;
  for (const std::unique_ptr<uint8_t[]>& block : blocks) fresh.push_back({block.get(), block.get() + bufSize});
  for (std::unique_ptr<uint8_t[]>& block : blocks) block.release();  // now the queue's
  clearQueue();
  queue.swap(fresh);
  maxBufs = int(newMaxBufs);
  closedForWriting = closed;
  error.reset();
  rewindable = canRewind;
  // Positions count modulo 2^32: any checkpoint position is one a long
  // stream can reach.
  checkpointPos = int32_t(cpPos);
  headPos = cpPos - cp;
  if (n == 0) {
    readerIdx = writerIdx = 0;
    readerBase = writerBase = headPos;
    InStream::ptr = InStream::end = checkpointPtr = nullptr;
    OutStream::ptr = OutStream::end = nullptr;
    return;
  }
  readerIdx = int(rIdx);
  writerIdx = int(wIdx);
  readerBase = headPos + rIdx * size;
  writerBase = headPos + wIdx * size;
  Buf& w = queue[wIdx];
  w.end = w.start + (rIdx == wIdx ? readerEnd : writerPtr);
  InStream::ptr = queue[rIdx].start + readerPtr;
  InStream::end = queue[rIdx].start + readerEnd;
  checkpointPtr = queue.front().start + cp;
  OutStream::ptr = w.start + writerPtr;
  OutStream::end = w.start + writerEnd;
}

}  // namespace rdr
