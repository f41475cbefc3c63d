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
  if (inMsg && inFrame) return totalLength + int(ptr - (out->getPtr() + hdrSize));
  return totalLength;
}

OutStream* FramedOutStream::underlying() { return out->underlying(); }

int FramedOutStream::spaceAvailable() {
  int space = out->spaceAvailable() - hdrSize;
  return space > 0 ? space : 0;
}

bool FramedOutStream::shutdown() { return out->shutdown(); }

void FramedOutStream::startMsg() {
  if (inMsg) throw FrameException("FramedOutStream::startMsg: already in msg");
  if (!out) plat::assertionFailed(PLAT_ASSERTION("underlying"));
  inMsg = true;
  firstFrame = true;
  openFrame(1);
}

void FramedOutStream::endMsg(bool flush) {
  if (!inFrame) throw FrameException("FramedOutStream::endMsg: not in frame");
  endFrame(true);
  inMsg = false;
  if (flush) {
    out->flush();
    ptr = end = out->getPtr();
  }
}

void FramedOutStream::openFrame(int room) {
  if (out->getEnd() - out->getPtr() < hdrSize + room) out->overrun(hdrSize + room, 1);
  ptr = out->getPtr() + hdrSize;
  end = out->getEnd();
  if (end - ptr > maxPayload) end = ptr + maxPayload;
  inFrame = true;
}

void FramedOutStream::endFrame(bool last) {
  if (!inFrame) throw FrameException("FramedOutStream::endFrame: not in frame");
  inFrame = false;
  int len = int(ptr - (out->getPtr() + hdrSize));
  // An empty frame is only ever written as the last one; its header room is
  // simply used again by the next frame.
  if (len == 0 && !last) return;
  ptr = out->getPtr();
  if (end - ptr < hdrSize) throw FrameException("FramedOutStream::endFrame: no space for header");
  writeHeader(len, last, firstFrame);
  if (ptr != out->getPtr() + hdrSize)
    plat::assertionFailed(PLAT_ASSERTION("ptr == underlying->getPtr() + hdrSize"));
  totalLength += len;
  out->setPtr(out->getPtr() + hdrSize + len);
  firstFrame = false;
  ptr = end = out->getPtr();
}

int FramedOutStream::overrun(int itemSize, int nItems) {
  endFrame(false);
  PLAT_ASSERT(!inFrame);
  openFrame(itemSize);
  int room = int(end - ptr);
  if (int64_t(itemSize) * nItems <= room) return nItems;
  return room / itemSize;
}

void FramedOutStream::flush() {
  if (inMsg) endFrame(false);
  out->flush();
  if (inMsg) openFrame(1);
}

}  // namespace rdr
