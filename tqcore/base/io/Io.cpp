/*
 * Supplies the default behaviour of the connection interfaces and the forwarding of wrapped
 * connections. Io writes its property set as a count byte followed by short strings.
 * IoConnectorBase delays each attempt to the event loop through a 0 ms timer, then reports through
 * the stored callback. IoWrapper sets itself as the wrapped connection's handler, passes each
 * event on under its own identity, and deletes itself when the wrapped connection shuts down.
 * NamedIo uses its own non-null names and otherwise falls back to the wrapper's.
 */
#include "tqcore/base/io/Io.h"

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace io {

const char* const Io::Incoming = "incoming";
const char* const Io::SecureTransport = "secureTransport";

void Io::markReadable() {
  throw PLAT_ASSERTION("Io::markReadable() not implemented for this Io");
}

plat::String Io::resolvedPeerEndpoint() {
  return peerEndpoint();
}

void Io::writeProperties(rdr::OutStream& out) const {
  const std::set<std::string>& flags = properties;
  // The count goes out as a single byte, so 256 names would be written as 0 and the reader would
  // lose all of them.
  if (!(flags.size() < 256))
    throw PLAT_ASSERTION("flags.size() < 256");
  out.writeU8(uint8_t(flags.size()));
  for (const std::string& name : flags)
    out.writeShortString(name.c_str());
}

void Io::readProperties(rdr::InStream& in) {
  // The count is 0 to 255. Names are added to whatever the set already holds without clearing it
  // first, and a name that is already present is not stored twice.
  int count = in.readU8();
  for (int i = 0; i < count; ++i) {
    plat::String name;
    in.readShortString(name, true);
    properties.insert(name.str());
  }
}

Io* IoConnector::connect() {
  throw plat::Exception("IoConnector::connect() not implemented");
}

plat::String IoConnector::getMethod(bool) {
  return plat::String("<unknown method>");
}

void IoConnectorBase::start(IoConnected* cb) {
  callback = cb;
  // The 0 ms interval makes startConnect run from the event loop after start has returned, so no
  // result can be reported inside start.
  timer.start(0);
}

bool IoConnectorBase::handleTimeout(plat::Timer* t) {
  if (t == &timer)
    startConnect();
  // Returning false leaves the timer stopped, so each start leads to exactly one startConnect.
  return false;
}

void IoConnectorBase::notifyConnected(Io* io) {
  if (callback)
    callback->ioConnected(*this, io);
  else
    io->shutdown(false, false);
}

void IoConnectorBase::notifyFailed(const plat::Exception& error) {
  if (callback)
    callback->ioConnectFailed(*this, error);
}

IoWrapper::IoWrapper(Io* wrapped_, IoHandler* handler_) : wrapped(wrapped_) {
  // Only the stream pointers are shared. The properties are copied once here, so later changes on
  // either connection do not show up on the other.
  inStream = wrapped->getInStream();
  outStream = wrapped->getOutStream();
  properties = wrapped->getProperties();
  if (handler_) {
    handler = handler_;
    // With a null handler_ the wrapped connection's handler is left as it was.
    wrapped->setHandler(this, true);
  }
}

void IoWrapper::setHandler(IoHandler* h, bool wantRead) {
  handler = h;
  // Replaced in one step: taking the handler away first would make a
  // descriptor connection wait for its pending output on this thread.
  wrapped->setHandler(h ? this : nullptr, wantRead);
}

void IoWrapper::shutdown(bool flush, bool tellHandler) {
  // A wrapper without a handler may not be the wrapped connection's handler. It installs itself
  // here (without read interest) so that ioShutdown reaches it and it can delete itself.
  if (!handler)
    wrapped->setHandler(this, false);
  if (!tellHandler)
    handler = nullptr;
  // The wrapped connection is always asked to notify, because that notification is the only point
  // at which the wrapper frees itself.
  wrapped->shutdown(flush, true);
}

void IoWrapper::markReadable() {
  wrapped->markReadable();
}

plat::String IoWrapper::displayName() {
  return wrapped->displayName();
}

plat::String IoWrapper::peerEndpoint() {
  return wrapped->peerEndpoint();
}

plat::String IoWrapper::peerAddress() {
  return wrapped->peerAddress();
}

plat::String IoWrapper::myEndpoint() {
  return wrapped->myEndpoint();
}

void IoWrapper::setTimeout(int ms) {
  wrapped->setTimeout(ms);
}

void IoWrapper::ioReadable(Io&) {
  if (handler)
    handler->ioReadable(*this);
}

void IoWrapper::ioWritable(Io&) {
  if (handler)
    handler->ioWritable(*this);
}

void IoWrapper::ioShutdown(Io&) {
  // The handler is read before the call because this object is deleted on both paths.
  IoHandler* h = handler;
  if (h) {
    try {
      h->ioShutdown(*this);
    } catch (...) {
      // The wrapper is freed before the exception is rethrown, so a throwing handler does not leak
      // it; `this` is not touched after the delete.
      delete this;
      throw;
    }
  }
  delete this;
}

NamedIo::NamedIo(Io* wrapped_, const char* peerEndpoint, const char* peerAddress,
                 const char* displayName, const char* resolvedPeerEndpoint)
    : IoWrapper(wrapped_, nullptr), peerEndpoint_(peerEndpoint), peerAddress_(peerAddress),
      displayName_(displayName), resolvedPeerEndpoint_(resolvedPeerEndpoint) {}

plat::String NamedIo::displayName() {
  return displayName_.isNull() ? IoWrapper::displayName() : displayName_;
}

plat::String NamedIo::peerEndpoint() {
  return peerEndpoint_.isNull() ? IoWrapper::peerEndpoint() : peerEndpoint_;
}

plat::String NamedIo::peerAddress() {
  return peerAddress_.isNull() ? IoWrapper::peerAddress() : peerAddress_;
}

plat::String NamedIo::resolvedPeerEndpoint() {
  // The call to peerEndpoint() is virtual, so a given peerEndpoint_ is used first; only after that
  // comes the wrapped connection's peerEndpoint, never its resolvedPeerEndpoint.
  return resolvedPeerEndpoint_.isNull() ? peerEndpoint() : resolvedPeerEndpoint_;
}

}  // namespace io
