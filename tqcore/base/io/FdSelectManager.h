// io::FdSelectManager: the fd manager of a thread that waits with select
// instead of a platform run loop; its owner calls processEvents for as
// long as its work lasts.
#pragma once

#include <vector>

#include "tqcore/base/io/FdManager.h"

namespace io {

class FdSelectManager : public FdManager {
public:
  explicit FdSelectManager(bool nested = false) : FdManager(nested) {}

  // One pass: waits up to timeoutMs (negative: no limit) for the watched
  // descriptors or the earliest timer, whichever is sooner, queues the
  // handlers whose descriptors are ready and dispatches. True when the
  // wait was cut to the earliest timer or ended early (ready descriptors,
  // or a signal); false when timeoutMs ran out. Descriptors of 1024 and
  // above are never reported ready. A failing select throws
  // plat::SystemException "select".
  bool processEvents(int timeoutMs);

protected:
  // read or accept watches for reading, write for writing, except for
  // exceptional conditions. Answers !notify.
  bool platformSetInterest(FdHandler* handler, bool read, bool write, bool except, bool accept,
                           bool notify) override;

private:
  std::vector<FdHandler*> readSet_, writeSet_, exceptSet_;
};

}  // namespace io
