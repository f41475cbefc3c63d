// rdr::FramedOutStream: writes messages as frames (a header and up to a
// maximum of payload bytes) straight into the buffer of an underlying
// stream, leaving room for the header and filling it in when the frame
// ends. The header layout comes from a subclass (rdr::OutStreamV4).
#pragma once

#include "tqcore/base/rdr/OutStream.h"

namespace rdr {

class FramedOutStream : public OutStream {
public:
  // underlying is not owned and may be null until setStream.
  FramedOutStream(OutStream* underlying, int maxPayload, int headerSize);

  // Payload bytes written so far, including an open frame.
  int length() override;
  // Inside a message: the bytes so far go out as a frame that is not the
  // last one, the underlying stream is flushed, and a new frame opens.
  void flush() override;
  OutStream* underlying() override;
  // The underlying stream's space less the header size, never below 0.
  int spaceAvailable() override;
  bool shutdown() override;
  // Ends the open frame and opens a new one with room for itemSize bytes.
  // Outside a message throws rdr::FrameException
  // "FramedOutStream::endFrame: not in frame".
  int overrun(int itemSize, int nItems) override;

  // Attaches another underlying stream (may be null): no message, no window.
  void setStream(OutStream* underlying);
  OutStream* getStream() const { return out; }

  // Begins a message. Throws rdr::FrameException
  // "FramedOutStream::startMsg: already in msg" inside one.
  void startMsg() {
    if (inMsg) throwFrameError("FramedOutStream::startMsg: already in msg");
    if (!out) failedNoUnderlying();
    inMsg = true;
    firstFrame = true;
    openFrame(1);
  }
  // Ends the message with its last frame; with flush, flushes the
  // underlying stream. Throws rdr::FrameException
  // "FramedOutStream::endMsg: not in frame" outside a message.
  // Inline, so that a caller holding the concrete stream writes the header
  // without a virtual call.
  void endMsg(bool flush = true) {
    if (!inFrame) throwFrameError("FramedOutStream::endMsg: not in frame");
    endFrame(true);
    inMsg = false;
    if (flush) {
      out->flush();
      ptr = end = out->getPtr();
    }
  }
  bool inMessage() const { return inMsg; }

protected:
  // Writes the header at this stream's ptr (which then lies at the
  // underlying stream's ptr) and advances ptr by exactly the header size.
  virtual void writeHeader(int length, bool last, bool first) = 0;

private:
  // Opens a frame with room for at least `room` payload bytes.
  void openFrame(int room) {
    if (out->getEnd() - out->getPtr() < hdrSize + room) out->overrun(hdrSize + room, 1);
    ptr = out->getPtr() + hdrSize;
    end = out->getEnd();
    if (end - ptr > maxPayload) end = ptr + maxPayload;
    inFrame = true;
  }
  // Writes the header of the open frame and moves the underlying stream
  // past it; an empty frame that is not the last is dropped.
  void endFrame(bool last) {
    if (!inFrame) throwFrameError("FramedOutStream::endFrame: not in frame");
    inFrame = false;
    int len = int(ptr - (out->getPtr() + hdrSize));
    // An empty frame is only ever written as the last one; its header room
    // is simply used again by the next frame.
    if (len == 0 && !last) return;
    ptr = out->getPtr();
    if (end - ptr < hdrSize) throwFrameError("FramedOutStream::endFrame: no space for header");
    writeHeader(len, last, firstFrame);
    if (ptr != out->getPtr() + hdrSize) failedHeaderEnd();
    totalLength += len;
    out->setPtr(out->getPtr() + hdrSize + len);
    firstFrame = false;
    ptr = end = out->getPtr();
  }
  // The misuse exceptions and fatal assertions, out of line so that the
  // message calls stay small.
  [[gnu::cold, gnu::noinline, noreturn]] void throwFrameError(const char* text) const;
  [[gnu::cold, gnu::noinline, noreturn]] void failedNoUnderlying() const;
  [[gnu::cold, gnu::noinline, noreturn]] void failedHeaderEnd() const;

  int maxPayload;
  int hdrSize;
  bool inMsg;
  bool inFrame;
  bool firstFrame;
  int totalLength;
  OutStream* out;
};

}  // namespace rdr
