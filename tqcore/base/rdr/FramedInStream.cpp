/*
 * Implements the out-of-line part of the framed reader. Its window ptr..end is the underlying
 * stream's buffer clipped to the current frame. Operations first sync consumed bytes back to the
 * underlying stream, then recompute the window. Checkpoint and rewind save and restore remaining,
 * lastFrame and msgPos alongside the underlying stream's own checkpoint, so a read that blocks
 * mid-message resumes at the message start. overrun refills within a frame or reads further
 * headers, and skipMsg and copyMsg drain a message one window at a time.
 */
#include "tqcore/base/rdr/FramedInStream.h"

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/rdr/OutStream.h"

namespace rdr {

FramedInStream::FramedInStream(InStream* underlying)
    : in(underlying), inMsg(false), lastFrame(false), savedLastFrame(false), remaining(0),
      savedRemaining(0), msgPos(0), savedMsgPos(0) {}

void FramedInStream::setStream(InStream* underlying) {
  in = underlying;
  inMsg = false;
  // With an empty window, the next read calls overrun, which asserts that a message is entered.
  ptr = end = checkpointPtr = nullptr;
}

int FramedInStream::pos() {
  if (!inMsg) return msgPos;
  // The window may run ahead of what sync has counted. For example, msgPos 10 with ptr 3 bytes
  // past in->getPtr() gives 13.
  return msgPos + int(ptr - in->getPtr());
}

void FramedInStream::failedSync() const {
  plat::assertionFailed(PLAT_ASSERTION("frameSize >= 0"));
}

void FramedInStream::failedNotInMsg() const { plat::assertionFailed(PLAT_ASSERTION("inMsg_")); }

void FramedInStream::failedNoUnderlying() const {
  plat::assertionFailed(PLAT_ASSERTION("underlying"));
}

void FramedInStream::throwDataLeft() const {
  throw FrameException("FramedInStream::endMsg: data left in msg");
}

inline int FramedInStream::checkpointInMsg() {
  sync();
  in->setCheckpoint();
  recompute();
  // The window now starts at the underlying ptr, so pos() is msgPos.
  checkpointPos = msgPos;
  checkpointPtr = ptr;
  savedLastFrame = lastFrame;
  savedRemaining = remaining;
  savedMsgPos = msgPos;
  return checkpointPos;
}

int FramedInStream::setCheckpoint() {
  if (!inMsg) return msgPos;
  return checkpointInMsg();
}

void FramedInStream::rewind() {
  if (!inMsg) return;
  in->rewind();
  lastFrame = savedLastFrame;
  remaining = savedRemaining;
  msgPos = savedMsgPos;
  recompute();
}

bool FramedInStream::nextFrame(bool wait) {
  sync();
  // Empty non-last frames are skipped here. The loop stops at a frame with payload, or at the last
  // frame even when it is empty.
  while (remaining == 0 && !lastFrame) {
    if (in->nUnread() == 0 && !in->check(wait, 1)) {
      recompute();
      return false;
    }
    int len;
    bool last;
    readFrameHeader(&len, &last, false);
    remaining = len;
    lastFrame = last;
  }
  recompute();
  return true;
}

bool FramedInStream::atEndAfterHeaders() {
  try {
    nextFrame(true);
  } catch (BlockException&) {
    // A header still arriving leaves the frame state half advanced, so the checkpoint is restored
    // before the exception passes on.
    rewind();
    throw;
  }
  return lastFrame && remaining == 0;
}

bool FramedInStream::overrun(int nItems) {
  if (!inMsg) failedNotInMsg();
  // The guard rebuilds the window on every return and throw, because sync hands ptr over to the
  // underlying stream.
  struct Recompute {
    FramedInStream* s;
    ~Recompute() { s->recompute(); }
  } guard{this};

  sync();
  if (remaining >= nItems) {
    if (in->nUnread() >= nItems) return true;
    return in->check(false, nItems);
  }
  if (remaining > 0 && in->nUnread() > 0) return true;
  if (!nextFrame(false)) return false;
  // nextFrame skips empty frames that are not last, so an empty frame here is the last one and the
  // message has ended.
  if (remaining == 0) throw EndOfMsg();
  if (in->nUnread() > 0) return true;
  return in->check(false, 1);
}

void FramedInStream::skipMsg() {
  // Each pass consumes the whole window and then checkpoints, so a later BlockException rewinds no
  // further than the bytes already skipped.
  while (!atEndOfMsg()) {
    if (ptr >= end) check(true, 1);
    ptr = end;
    setCheckpoint();
  }
}

void FramedInStream::copyMsg(OutStream& out) {
  while (!atEndOfMsg()) {
    if (ptr >= end) check(true, 1);
    out.writeBytes(ptr, int(end - ptr));
    ptr = end;
    setCheckpoint();
  }
}

}  // namespace rdr
