/*
 * A select wrapper takes a time-out in milliseconds, tracks the time left against the monotonic
 * clock and turns EINTR into a -1 result with cleared sets. waitFd loops on that -1, rebuilding
 * its sets each round and passing the reduced time-out back in.
 */
#include "tqcore/base/plat/Select.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

namespace io {

namespace {

void clearSet(fd_set* set) {
  if (set) memset(set, 0, sizeof(*set));
}

}  // namespace

int selectWithTimeout(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet,
                      int* timeoutMs, bool update) {
  int timeout = *timeoutMs;
  struct timeval tv;
  struct timeval* tvp = nullptr;
  if (timeout >= 0) {
    int64_t ms = timeout;
    // 1500 ms becomes 1501, so 1 s and 501000 µs; 0 stays a poll.
    if (ms != 0 && ms != INT_MAX) ms++;
    tv.tv_sec = time_t(ms / 1000);
    tv.tv_usec = suseconds_t((ms % 1000) * 1000);
    tvp = &tv;
  }

  int64_t deadline = 0;
  if (update)
    deadline = plat::monotonicNow() + int64_t(timeout > 0 ? timeout : 0) * plat::TicksPerMs + 9999;

  int result = select(nfds, readSet, writeSet, exceptSet, tvp);
  if (result < 0) {
    int err = errno;
    if (err != EINTR) throw plat::SystemException("select", err);
    // Cleared sets keep a caller from reading bits left over from before the interruption.
    clearSet(readSet);
    clearSet(writeSet);
    clearSet(exceptSet);
    result = -1;
  }

  if (result > 0 || !update || timeout < 0) return result;
  int64_t left = (deadline - plat::monotonicNow()) / plat::TicksPerMs;
  if (left < 0) left = 0;
  if (left > INT_MAX) left = INT_MAX;
  *timeoutMs = int(left);
  return result;
}

bool waitFd(int fd, int timeoutMs, bool read, bool write) {
  // FD_SET on a higher descriptor would fall outside the fixed fd_set.
  if (fd > 1023) throw plat::SystemException("select", EMFILE);
  fd_set readSet, writeSet;
  int result;
  do {
    // select rewrote the sets, so each retry must rebuild them.
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    if (read) FD_SET(fd, &readSet);
    if (write) FD_SET(fd, &writeSet);
    result = selectWithTimeout(fd + 1, &readSet, &writeSet, nullptr, &timeoutMs, true);
  } while (result < 0);
  return result > 0;
}

}  // namespace io
