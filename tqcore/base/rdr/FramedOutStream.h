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
  void startMsg();
  // Ends the message with its last frame; with flush, flushes the
  // underlying stream. Throws rdr::FrameException
  // "FramedOutStream::endMsg: not in frame" outside a message.
  void endMsg(bool flush = true);
  bool inMessage() const { return inMsg; }

protected:
  // Writes the header at this stream's ptr (which then lies at the
  // underlying stream's ptr) and advances ptr by exactly the header size.
  virtual void writeHeader(int length, bool last, bool first) = 0;

private:
  void openFrame(int room);
  void endFrame(bool last);

  int maxPayload;
  int hdrSize;
  bool inMsg;
  bool inFrame;
  bool firstFrame;
  int totalLength;
  OutStream* out;
};

}  // namespace rdr
