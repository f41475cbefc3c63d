// plat::UniqueFd: the owner of one file descriptor. Every object that keeps
// a descriptor (streams, connections, listeners, pipes, processes) holds it
// in one of these so that no path leaks or closes it twice.
#pragma once

#include <utility>

namespace plat {

// Move-only; closes its descriptor once, when destroyed or reset.
// UniqueFd fd(open(...)); if (!fd) ...; int raw = fd.release();
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }

  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other)
      reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // Gives up ownership without closing; the holder becomes empty (-1).
  int release() { return std::exchange(fd_, -1); }

  // Closes the held descriptor (if any) and takes fd. Keeps errno as it was,
  // so a caller may reset after a failed call and still report its error.
  void reset(int fd = -1);

private:
  int fd_ = -1;
};

}  // namespace plat
