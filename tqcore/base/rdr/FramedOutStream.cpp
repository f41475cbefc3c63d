/*
 * Implements the out-of-line part of the framed writer. The window ptr..end lies in the underlying
 * stream's buffer, hdrSize bytes past its ptr, and is capped at maxPayload. The underlying ptr
 * moves only when endFrame writes a header. overrun and flush both close the current frame as not
 * last and open a new one, so each of them cuts a frame boundary.
 */
#include "tqcore/base/rdr/FramedOutStream.h"

#include "tqcore/base/plat/AssertionFail.h"

namespace rdr {

FramedOutStream::FramedOutStream(OutStream* underlying, int maxPayload_, int headerSize)
    : maxPayload(maxPayload_), hdrSize(headerSize), inMsg(false), inFrame(false),
      firstFrame(false), totalLength(0), out(underlying) {}

void FramedOutStream::setStream(OutStream* underlying) {
  out = underlying;
  inMsg = inFrame = firstFrame = false;
  ptr = end = nullptr;
}

int FramedOutStream::length() {
  // For an open frame, the payload so far is ptr minus the header room. For example, with hdrSize
  // 2 and ptr 12 bytes past the underlying ptr, 10 is added.
  if (inMsg && inFrame) return totalLength + int(ptr - (out->getPtr() + hdrSize));
  return totalLength;
}

OutStream* FramedOutStream::underlying() { return out->underlying(); }

int FramedOutStream::spaceAvailable() {
  int space = out->spaceAvailable() - hdrSize;
  return space > 0 ? space : 0;
}

bool FramedOutStream::shutdown() { return out->shutdown(); }

void FramedOutStream::throwFrameError(const char* text) const { throw FrameException(text); }

void FramedOutStream::failedNoUnderlying() const {
  plat::assertionFailed(PLAT_ASSERTION("underlying"));
}

void FramedOutStream::failedHeaderEnd() const {
  plat::assertionFailed(PLAT_ASSERTION("ptr == underlying->getPtr() + hdrSize"));
}

int FramedOutStream::overrun(int itemSize, int nItems) {
  // Outside a message, endFrame throws, which is how writes made without startMsg fail.
  endFrame(false);
  PLAT_ASSERT(!inFrame);
  openFrame(itemSize);
  int room = int(end - ptr);
  // The product is formed in 64 bits so it cannot overflow. Otherwise the answer is as many whole
  // items as fit the new frame.
  if (int64_t(itemSize) * nItems <= room) return nItems;
  return room / itemSize;
}

void FramedOutStream::flush() {
  if (inMsg) endFrame(false);
  out->flush();
  // The frame reopens with room for one byte, as after startMsg.
  if (inMsg) openFrame(1);
}

}  // namespace rdr
