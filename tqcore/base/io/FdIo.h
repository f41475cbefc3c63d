// io::FdIo: the io::Io over one descriptor (a socket, a pipe, a socket
// pair). It owns the descriptor's streams, is registered with the thread's
// io::FdManager while it has a handler, turns descriptor events into
// io::IoHandler calls, buffers output without blocking and keeps flushing
// it in the background, gives up on a peer that stops reading after
// "LazyFlushTimeout" seconds, and shuts down in order. TCP and local-socket
// connections derive from it.
//
// An FdIo deletes itself when its shutdown completes (and when a shutdown
// is cut short by the manager going away): make it with new, hand it over,
// and never touch it after shutdown.
#pragma once

#include <memory>

#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/base/rdr/FdInStream.h"
#include "tqcore/base/rdr/FdOutStream.h"

namespace plat {
class IntParameter;
}

namespace io {

class FdManager;

class FdIo : public Io,
             public plat::Timer::Callback,
             public rdr::FdOutStream::Callback,
             public FdHandler {
public:
  // The "LazyFlushTimeout" setting (seconds, default 60).
  static plat::IntParameter& lazyFlushTimeout();

  // Prepares sockets for the process; with fd not negative attaches it
  // (see attach). Negative sizes give the streams' defaults; nonBlocking
  // sets O_NONBLOCK (plat::SystemException "setBlocking").
  FdIo(int fd, bool ownsFd = true, bool connecting = false, int inBufferSize = -1,
       int maxOutBufferSize = -1, bool nonBlocking = true);
  // Detaches the out-stream, unregisters, cancels the timers, releases the
  // streams and closes an owned descriptor. Pending output gets one last
  // non-blocking try that nobody hears of, so nothing of the connection
  // stays registered with the manager or its timers.
  ~FdIo() override;

  void setHandler(IoHandler* handler, bool wantRead = true) override;
  void shutdown(bool flush, bool tellHandler) override;
  void markReadable() override;
  // "<fd%d>"
  plat::String displayName() override;
  plat::String peerEndpoint() override;
  plat::String peerAddress() override;
  plat::String myEndpoint() override;
  // The time-out of blocking reads and writes on both streams.
  void setTimeout(int ms) override;

  // The pending socket error (SO_ERROR, kept once non-zero) or the error a
  // finished connect reported; 0 for none. A failing query throws
  // plat::SystemException "getsockopt".
  int getSocketError();

  // Hand-over to another owner: the properties, then the input buffered
  // but not yet read, so that the new owner loses nothing.
  void saveState(rdr::OutStream& out);
  void restoreState(rdr::InStream& in);

  // Timer, stream and descriptor events (see the .cpp for each).
  bool handleTimeout(plat::Timer* timer) override;
  void outputBlocked(rdr::FdOutStream* stream, bool blocked) override;
  void shutdownWrite(rdr::FdOutStream* stream) override;
  void fdReadable() override;
  void fdWritable() override;
  void fdConnectError(int error) override;
  void fdManagerGone() override;

protected:
  // Attaches fd and builds the streams over it; an FdIo that has one
  // already is a fatal assertion "fd < 0".
  void attach(int fd, int inBufferSize = -1, int maxOutBufferSize = -1);

  rdr::FdInStream* in() { return in_.get(); }
  rdr::FdOutStream* out() { return out_.get(); }
  IoHandler* handler() const { return handler_; }

private:
  enum State { Open = 0, WriteClosing = 1, ShuttingDown = 2 };

  void updateInterest(bool read, bool write);
  void completeShutdown();
  void tellShutdown();

  std::unique_ptr<rdr::FdInStream> in_;
  std::unique_ptr<rdr::FdOutStream> out_;
  FdManager* fdManager_ = nullptr;
  IoHandler* handler_ = nullptr;
  plat::Timer flushTimer_;
  plat::Timer shutdownTimer_;
  bool wantRead_ = false;
  bool wantWrite_ = false;
  State state_ = Open;
  int socketError_ = 0;
};

}  // namespace io
