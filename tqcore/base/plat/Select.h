// The select helpers: io::selectWithTimeout, the select wrapper that keeps
// track of the time left, and io::waitFd, which blocks until one descriptor
// is ready. Blocking reads and writes of descriptor streams wait with them.
#pragma once

#include <sys/select.h>

namespace io {

// select with a time-out in milliseconds: negative waits without limit; a
// time-out other than 0 and 2147483647 is lengthened by 1 ms. A failure
// other than EINTR throws plat::SystemException "select". On EINTR the
// three given sets are cleared and -1 is returned. With update, when the
// result is 0 or -1 and the time-out was not negative, *timeoutMs receives
// the milliseconds left (rounded up, 0 to 2147483647).
int selectWithTimeout(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet,
                      int* timeoutMs, bool update);

// Blocks until fd is readable (read) or writable (write), resuming after
// interruptions with the time left. True when ready, false on time-out
// (timeoutMs negative: no limit). A descriptor above 1023 throws
// plat::SystemException "select" with EMFILE before any wait.
bool waitFd(int fd, int timeoutMs, bool read, bool write);

}  // namespace io
