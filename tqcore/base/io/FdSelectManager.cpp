/*
 * Implements the select loop. platformSetInterest mirrors each handler's interest into three
 * pointer-sorted lists. processEvents rebuilds the fd_sets from them on every call, caps the wait
 * at the earliest timer, queues the handlers whose descriptors are ready and then runs the base
 * dispatch.
 */
#include "tqcore/base/io/FdSelectManager.h"

#include <sys/select.h>

#include <algorithm>
#include <functional>

#include "tqcore/base/plat/Select.h"

namespace io {

namespace {

typedef std::vector<FdHandler*> HandlerList;

void setMember(HandlerList& list, FdHandler* h, bool member) {
  auto it = std::lower_bound(list.begin(), list.end(), h, std::less<FdHandler*>());
  bool present = it != list.end() && *it == h;
  if (member && !present)
    list.insert(it, h);
  else if (!member && present)
    list.erase(it);
}

// Puts the descriptors of list into set; returns the highest one (or -1).
int fillSet(const HandlerList& list, fd_set& set) {
  FD_ZERO(&set);
  int highest = -1;
  for (FdHandler* h : list) {
    // Descriptors outside 0 to FD_SETSIZE-1 cannot go into an fd_set; they are left out and never
    // reported.
    if (h->fd < 0 || h->fd >= FD_SETSIZE)
      continue;
    FD_SET(h->fd, &set);
    highest = std::max(highest, h->fd);
  }
  return highest;
}

}  // namespace

bool FdSelectManager::platformSetInterest(FdHandler* handler, bool read, bool write, bool except,
                                          bool accept, bool notify) {
  setMember(readSet_, handler, read || accept);
  setMember(writeSet_, handler, write);
  setMember(exceptSet_, handler, except);
  return !notify;
}

bool FdSelectManager::processEvents(int timeoutMs) {
  fd_set readFds, writeFds, exceptFds;
  // -1 when nothing is watched, which makes the descriptor count 0 and select a plain wait.
  int highest = std::max({fillSet(readSet_, readFds), fillSet(writeSet_, writeFds),
                          fillSet(exceptSet_, exceptFds)});

  bool timerBound = false;
  int t = timerManager().msUntilNextTimer();
  if (t >= 0) {
    // Example: timeoutMs -1 or 200 with a timer due in 50 waits 50 and is timer-bound; timeoutMs
    // 50 with the same timer is timer-bound too; timeoutMs 10 with a timer in 5000 keeps 10 and is
    // not.
    if (timeoutMs < 0 || timeoutMs > t) {
      timeoutMs = t;
      timerBound = true;
    } else if (timeoutMs == t) {
      timerBound = true;
    }
  }

  int result = selectWithTimeout(highest + 1, &readFds, &writeFds, &exceptFds, &timeoutMs, false);
  if (result > 0) {
    for (FdHandler* h : handlers()) {
      if (h->fd < 0 || h->fd >= FD_SETSIZE)
        continue;
      // An exceptional condition is served as readability.
      if (FD_ISSET(h->fd, &readFds) || FD_ISSET(h->fd, &exceptFds))
        queueRead(h);
      if (FD_ISSET(h->fd, &writeFds))
        queueWrite(h);
    }
  }
  dispatch();
  // A timer-bound pass answers true even when select timed out, because a timer was due.
  return timerBound || result != 0;
}

}  // namespace io
