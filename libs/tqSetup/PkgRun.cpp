#include "libs/tqSetup/PkgRun.h"

#include <utility>

#include "libs/tqSetup/Pkg.h"
#include "tqcore/base/plat/AssertionFail.h"

namespace tqSetup {

PkgRun::PkgRun(const std::vector<std::unique_ptr<Pkg>>& pkgs, Step step, Finished finished)
    : pkgs_(pkgs), step_(std::move(step)), finished_(std::move(finished)), stepTimer_(this) {}

PkgRun::~PkgRun() { stepTimer_.cancel(); }

void PkgRun::start() {
  if (pkgIdx_ != -1) plat::assertionFailed(PLAT_ASSERTION("pkgIdx == -1"));
  failed_ = false;
  // Nothing to do: the run ends from the loop all the same, so that the
  // page that starts it from its constructor is shown before it hears.
  if (pkgs_.empty())
    stepTimer_.start(0);
  else
    next();
}

void PkgRun::next() {
  pkgIdx_++;
  if (!failed_ && pkgIdx_ >= 0 && size_t(pkgIdx_) < pkgs_.size()) {
    step_(pkgs_[size_t(pkgIdx_)].get());
    return;
  }
  finish();
}

void PkgRun::stepDone(bool failed) {
  failed_ = failed;
  stepTimer_.start(0);
}

void PkgRun::finish() {
  stepTimer_.cancel();
  pkgIdx_ = -1;
  finished_();
}

void PkgRun::stop() { stepTimer_.cancel(); }

bool PkgRun::busy() const { return pkgIdx_ >= 0 && size_t(pkgIdx_) < pkgs_.size(); }

bool PkgRun::handleTimeout(plat::Timer*) {
  next();
  return false;
}

}  // namespace tqSetup
