// io::IoConnectorMulti: one destination tried through a list of connectors
// (the TCP connector makes one per resolved address), either one after
// another or staggered in time; the first connection made wins and every
// other attempt is destroyed.
#pragma once

#include <memory>
#include <vector>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/plat/Timer.h"

namespace io {

class IoConnectorMulti : public IoConnector, public IoConnected, public plat::Timer::Callback {
public:
  // staggerMs >= 0 starts the next member that long after the previous one
  // (and at once when one fails); a negative value starts a member only
  // when the one before it has failed.
  explicit IoConnectorMulti(int staggerMs);
  // Stops the timer and destroys the members (ending their attempts).
  ~IoConnectorMulti() override;

  // Appends a member, owned from now on.
  void add(IoConnector* member);
  size_t size() const { return members_.size(); }

  // Starts member 0 (no members: fatal assertion "!ics.empty()"; started
  // twice: "!cb"; null callback: "cb_").
  void start(IoConnected* callback) override;
  // Synchronous: each member's connect in order, the first connection
  // wins; the exceptions of all but the last member are ignored, the last
  // member's result or exception is the list's.
  Io* connect() override;

  // Starts the next member and, staggered, re-arms the timer.
  virtual void startNext();

  // Reports from the members. The first connection is passed on after the
  // members are destroyed; failures are passed on when no started member
  // is still trying and none is left to start, so the error reported is
  // the last one.
  void ioConnected(IoConnector& member, Io* io) override;
  void ioConnectFailed(IoConnector& member, const plat::Exception& error) override;
  // The stagger timer: startNext. Never restarts.
  bool handleTimeout(plat::Timer* timer) override;

private:
  bool moreToStart() const { return started_ + 1 < int(members_.size()); }

  IoConnected* callback_ = nullptr;
  std::vector<std::unique_ptr<IoConnector>> members_;
  int started_ = -1;
  int failed_ = 0;
  int staggerMs_;
  plat::Timer timer_;
};

}  // namespace io
