// io::IoPtr: the owning holder of one io::Io. Launchers and acceptors hand
// connections over in it; whatever is still held when the holder is reset
// or destroyed is shut down with the holder's two flags.
#pragma once

#include <utility>

#include "tqcore/base/io/Io.h"

namespace io {

// Move-only. IoPtr holder(new FdIo(fd)); Io* io = holder.release();
class IoPtr {
public:
  IoPtr() {}
  explicit IoPtr(Io* io, bool flush = false, bool tellHandler = false)
      : io_(io), flush_(flush), tellHandler_(tellHandler) {}
  IoPtr(IoPtr&& other) noexcept
      : io_(other.release()), flush_(other.flush_), tellHandler_(other.tellHandler_) {}
  IoPtr& operator=(IoPtr&& other) noexcept {
    if (this != &other) {
      reset(other.release());
      flush_ = other.flush_;
      tellHandler_ = other.tellHandler_;
    }
    return *this;
  }
  IoPtr(const IoPtr&) = delete;
  IoPtr& operator=(const IoPtr&) = delete;
  ~IoPtr() { reset(); }

  // Shuts the held connection down (shutdown(flush, tellHandler)), then
  // holds io.
  void reset(Io* io = nullptr) {
    Io* old = std::exchange(io_, io);
    if (old && old != io) old->shutdown(flush_, tellHandler_);
  }
  // Hands the connection over without shutting it down.
  Io* release() { return std::exchange(io_, nullptr); }

  Io* get() const { return io_; }
  Io* operator->() const { return io_; }
  explicit operator bool() const { return io_ != nullptr; }

  void setFlags(bool flush, bool tellHandler) {
    flush_ = flush;
    tellHandler_ = tellHandler;
  }

private:
  Io* io_ = nullptr;
  bool flush_ = false;
  bool tellHandler_ = false;
};

}  // namespace io
