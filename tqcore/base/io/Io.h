// io::Io: the system's bidirectional connection, whatever carries the bytes
// (a TCP or local socket, a pipe, TLS over another io::Io): an input
// stream, an output stream, a handler that receives its events, a few
// names and a set of properties. Connections are made by an
// io::IoConnector that reports to an io::IoConnected, and handed to whoever
// takes them over through io::IoAcceptor. io::IoWrapper presents one
// connection as another; io::NamedIo overrides the names it shows.
//
// Connections belong to the event-loop thread that made them; every
// callback below runs on it. A connection releases itself after shutdown:
// its owner must not touch it afterwards.
#pragma once

#include <set>
#include <string>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Timer.h"

namespace plat {
class Exception;
}
namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace io {

class Io;

// Receives the events of one connection. ioShutdown is the last call a
// handler receives for it.
class IoHandler {
public:
  virtual void ioReadable(Io& io) = 0;
  virtual void ioWritable(Io& io) = 0;
  virtual void ioShutdown(Io& io) = 0;
  virtual ~IoHandler() {}
};

class Io {
public:
  // Property names in use.
  static const char* const Incoming;         // "incoming": accepted, not made
  static const char* const SecureTransport;  // "secureTransport": private transport

  // Installs (or, with null, removes) the handler of this connection's
  // events; wantRead asks for ioReadable calls.
  virtual void setHandler(IoHandler* handler, bool wantRead = true) = 0;
  // Closes the connection: flush first writes out buffered output,
  // tellHandler makes the handler's ioShutdown run when it is gone.
  // shutdown(false, false) is the immediate, silent form. The connection
  // releases itself; the caller must not use it again.
  virtual void shutdown(bool flush, bool tellHandler) = 0;
  // Asks for an ioReadable call although no new data arrived (after data
  // was left in the buffer). The base throws plat::AssertionFail
  // "Io::markReadable() not implemented for this Io".
  virtual void markReadable();
  // The connection's name in logs and messages.
  virtual plat::String displayName() = 0;
  // The peer as endpoint text ("host::port" style).
  virtual plat::String peerEndpoint() = 0;
  // The peer with its address resolved; the base answers peerEndpoint().
  virtual plat::String resolvedPeerEndpoint();
  // The peer's address text.
  virtual plat::String peerAddress() = 0;
  // The local endpoint text.
  virtual plat::String myEndpoint() = 0;
  // Time-out for blocking operations, in milliseconds.
  virtual void setTimeout(int ms) = 0;
  virtual ~Io() {}

  // The streams, owned by the concrete connection (null until it has them).
  rdr::InStream* getInStream() const { return inStream; }
  rdr::OutStream* getOutStream() const { return outStream; }

  bool hasProperty(const char* name) const { return properties.count(name) != 0; }
  void setProperty(const char* name) { properties.insert(name); }
  const std::set<std::string>& getProperties() const { return properties; }

  // The property count as one byte (fewer than 256: internal assertion
  // "flags.size() < 256"), then each name as a short string, in set order.
  // {"incoming", "secureTransport"} gives 02 08 "incoming" 0F "secureTransport".
  void writeProperties(rdr::OutStream& out) const;
  // Reads that form and adds each name (invalid UTF-8 repaired).
  void readProperties(rdr::InStream& in);

protected:
  Io() = default;
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;

  rdr::InStream* inStream = nullptr;
  rdr::OutStream* outStream = nullptr;
  std::set<std::string> properties;
};

// Takes over connections that are ready; ownership passes with the call.
class IoAcceptor {
public:
  virtual void accept(Io* io) = 0;
  virtual ~IoAcceptor() {}
};

class IoConnected;

// An asynchronous connect.
class IoConnector {
public:
  virtual ~IoConnector() {}
  // Starts connecting; the result goes to callback later, never inside
  // this call.
  virtual void start(IoConnected* callback) = 0;
  // A synchronous connect returning the new connection; the base throws
  // plat::Exception "IoConnector::connect() not implemented".
  virtual Io* connect();
  // A text naming the connection method, translated for the user when
  // localized; the base answers "<unknown method>".
  virtual plat::String getMethod(bool localized = false);
};

// The completion interface of an io::IoConnector.
class IoConnected {
public:
  // Ownership of io passes to the receiver.
  virtual void ioConnected(IoConnector& connector, Io* io) = 0;
  virtual void ioConnectFailed(IoConnector& connector, const plat::Exception& error) = 0;
  virtual ~IoConnected() {}
};

// The shared part of connectors: start begins the attempt from the event
// loop (a 0 ms timer calls startConnect), and the notify helpers report.
class IoConnectorBase : public IoConnector, public plat::Timer::Callback {
public:
  IoConnectorBase() : timer(this) {}

  // Stores callback and starts the timer with 0 ms.
  void start(IoConnected* callback) override;
  // The attempt itself; the base does nothing.
  virtual void startConnect() {}
  // Abandons the attempt; no notification follows.
  virtual void cancel() = 0;
  // The 0 ms timer: startConnect. Never restarts.
  bool handleTimeout(plat::Timer* t) override;

protected:
  // Hands io to the callback; without one the connection is shut down at
  // once rather than leaked. The callback may delete this connector: the
  // caller must return without touching it.
  void notifyConnected(Io* io);
  // Passes error to the callback, if any (which may delete this connector).
  void notifyFailed(const plat::Exception& error);

  IoConnected* callback = nullptr;
  plat::Timer timer;
};

// Presents a wrapped connection as its own. It shares the wrapped
// connection's streams and a copy of its properties, does not own it, and
// deletes itself when it learns of the wrapped connection's shutdown, so
// it must be made with new.
class IoWrapper : public Io, public IoHandler {
public:
  // With handler, the wrapper becomes the wrapped connection's handler
  // (with read interest); else the wrapped connection is left without one.
  IoWrapper(Io* wrapped, IoHandler* handler);

  // Stores handler; the wrapped connection gets the wrapper with wantRead
  // as its handler for a non-null one, else none.
  void setHandler(IoHandler* handler, bool wantRead = true) override;
  // Makes sure the wrapper hears of the shutdown, forgets its own handler
  // unless tellHandler, then shutdown(flush, true) on the wrapped
  // connection. The wrapper is deleted when that completes.
  void shutdown(bool flush, bool tellHandler) override;
  void markReadable() override;
  plat::String displayName() override;
  plat::String peerEndpoint() override;
  plat::String peerAddress() override;
  plat::String myEndpoint() override;
  void setTimeout(int ms) override;

  // Events of the wrapped connection, passed on with the wrapper as the
  // connection; after ioShutdown the wrapper deletes itself.
  void ioReadable(Io& io) override;
  void ioWritable(Io& io) override;
  void ioShutdown(Io& io) override;

protected:
  ~IoWrapper() override {}

  Io* wrapped;
  IoHandler* handler = nullptr;
};

// A wrapper without a handler that shows other names: each text given
// (not null) replaces the wrapped connection's; resolvedPeerEndpoint falls
// back to peerEndpoint. After a proxy handshake the connection is wrapped
// with the target's endpoint name.
class NamedIo : public IoWrapper {
public:
  NamedIo(Io* wrapped, const char* peerEndpoint, const char* peerAddress, const char* displayName,
          const char* resolvedPeerEndpoint);

  plat::String displayName() override;
  plat::String peerEndpoint() override;
  plat::String peerAddress() override;
  plat::String resolvedPeerEndpoint() override;

private:
  plat::String peerEndpoint_, peerAddress_, displayName_, resolvedPeerEndpoint_;
};

}  // namespace io
