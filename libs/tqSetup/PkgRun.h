// tqSetup::PkgRun: steps a page through the packages of the run, one at a
// time, for one step of each (download, install, token). The page starts a
// package's step in step, the package reports its end to the page, and the
// page hands that on to stepDone; the next package's step starts from the
// run's 0 ms timer, never inside the package's own callback. After the last
// package, or after the first failed step, the run ends and calls finished.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tqcore/base/plat/Timer.h"

namespace tqSetup {

class Pkg;

class PkgRun : public plat::Timer::Callback {
public:
  typedef std::function<void(Pkg* pkg)> Step;
  typedef std::function<void()> Finished;

  // pkgs is not owned and must outlive the run.
  PkgRun(const std::vector<std::unique_ptr<Pkg>>& pkgs, Step step, Finished finished);
  ~PkgRun() override;
  PkgRun(const PkgRun&) = delete;
  PkgRun& operator=(const PkgRun&) = delete;

  // Starts the first package's step; with none, finished is called from
  // the run's 0 ms timer, never inside start.
  // A start while the run is under way is the fatal assertion "pkgIdx == -1".
  void start();
  // The current package's step ended; after a failure no further step runs.
  void stepDone(bool failed);
  // Ends the run now: no further step; finished is called. finished may
  // delete the caller, so it is the last thing this does.
  void finish();
  // Cancels a pending next step; nothing more happens.
  void stop();
  // True from a package's step until the run ends.
  bool busy() const;

  bool handleTimeout(plat::Timer* timer) override;

private:
  void next();

  const std::vector<std::unique_ptr<Pkg>>& pkgs_;
  Step step_;
  Finished finished_;
  int32_t pkgIdx_ = -1;
  bool failed_ = false;
  plat::Timer stepTimer_;
};

}  // namespace tqSetup
