// rdr::FramedInStream: presents the payload of one framed message as a
// plain input stream that ends with rdr::EndOfMsg where the message ends,
// reading in place from the underlying stream's buffer. The header layout
// comes from a subclass (rdr::InStreamV4).
#pragma once

#include "tqcore/base/rdr/InStream.h"

namespace rdr {

class OutStream;

// The frame bookkeeping (position, checkpoint, rewind, end of message) is
// final, so that the message calls below reach it without virtual calls; a
// header layout only supplies readFrameHeader.
class FramedInStream : public InStream {
public:
  // underlying is not owned and may be null until setStream.
  explicit FramedInStream(InStream* underlying);

  // The position within the current message.
  int pos() final;
  // Inside a message: checkpoints the underlying stream and the frame state.
  int setCheckpoint() final;
  // Inside a message: rewinds the underlying stream and the frame state.
  void rewind() final;
  // Inside a message only: true when its last frame has been read whole.
  // May read further headers; an rdr::BlockException rewinds and passes on.
  bool atEndOfMsg() final {
    if (!inMsg) failedNotInMsg();
    // Bytes of the current frame still to be read; while there are some, or
    // the frame is the last one, no header is due and the answer is at hand.
    int left = remaining - int(ptr - in->getPtr());
    if (left > 0) return false;
    if (lastFrame) return true;
    return atEndAfterHeaders();
  }

  // Attaches another underlying stream (may be null): no window, no message.
  void setStream(InStream* underlying);
  InStream* getStream() const { return in; }

  // Enters the next message; true at once when already in one. With wait
  // false, false when its first header is not there yet.
  // Inline, so that a caller holding the concrete stream reads the header
  // without a virtual call.
  bool startMsg(bool wait = true) {
    if (inMsg) return true;
    if (!in) failedNoUnderlying();
    if (!wait && in->nUnread() == 0 && !in->check(false, 1)) return false;
    int len;
    bool last;
    try {
      if (!readFrameHeader(&len, &last, wait)) return false;
    } catch (BlockException&) {
      if (!wait) return false;
      throw;
    }
    enterMsg(len, last);
    return true;
  }
  // Leaves a message read to its end; otherwise throws rdr::FrameException
  // "FramedInStream::endMsg: data left in msg".
  void endMsg() {
    if (!atEndOfMsg()) throwDataLeft();
    // Checkpoint the underlying stream at the end of the message, so that
    // a later blocked read goes back no further and the bytes can go.
    sync();
    in->setCheckpoint();
    inMsg = false;
    ptr = end = checkpointPtr = in->getPtr();
    checkpointPos = msgPos;
  }
  // Discards the rest of the message (then call endMsg).
  void skipMsg();
  // Copies the rest of the message to out (then call endMsg).
  void copyMsg(OutStream& out);
  bool inMessage() const { return inMsg; }

protected:
  bool overrun(int nItems) override;
  // Reads one header from the underlying stream. False when wait is false
  // and no byte of it is there; a partial header on a source that runs dry
  // throws rdr::BlockException from the underlying stream.
  virtual bool readFrameHeader(int* length, bool* last, bool wait) = 0;

  InStream* in;

private:
  // Hands the bytes consumed from the window over to the frame count, the
  // message position and the underlying stream.
  void sync() {
    int consumed = int(ptr - in->getPtr());
    remaining -= consumed;
    if (remaining < 0) failedSync();
    msgPos += consumed;
    in->setPtr(ptr);
  }
  // The window: the underlying one clipped to the current frame.
  void recompute() {
    ptr = in->getPtr();
    int n = in->nUnread();
    end = ptr + (n < remaining ? n : remaining);
  }
  bool nextFrame(bool wait);
  // Enters a message whose first header was just read: the window starts
  // at the underlying ptr, so there is nothing to synchronise before the
  // checkpoint.
  void enterMsg(int len, bool last) {
    if (len < 0) failedSync();
    inMsg = true;
    lastFrame = savedLastFrame = last;
    remaining = savedRemaining = len;
    msgPos = savedMsgPos = 0;
    in->setCheckpoint();
    recompute();
    checkpointPos = 0;
    checkpointPtr = ptr;
  }
  // setCheckpoint inside a message.
  int checkpointInMsg();
  // atEndOfMsg when the current frame is used up and not the last: reads
  // the headers that follow (kept out of line, with its exception handling).
  [[gnu::noinline]] bool atEndAfterHeaders();
  // The fatal assertion of sync, out of line so that sync inlines.
  [[gnu::cold, gnu::noinline, noreturn]] void failedSync() const;
  [[gnu::cold, gnu::noinline, noreturn]] void failedNotInMsg() const;
  [[gnu::cold, gnu::noinline, noreturn]] void failedNoUnderlying() const;
  [[gnu::cold, gnu::noinline, noreturn]] void throwDataLeft() const;

  bool inMsg;
  bool lastFrame;
  bool savedLastFrame;
  int32_t remaining;
  int32_t savedRemaining;
  int32_t msgPos;
  int32_t savedMsgPos;
};

}  // namespace rdr
