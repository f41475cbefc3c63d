/*
 * Runs the process's single application loop. Constructing an AppLoop records it in inst and
 * asserts that none exists. The default constructor installs an AppLoopImpl bound to the
 * constructing thread's CoreFoundation run loop. quit stores the exit code in an atomic and then
 * stops that run loop, and run returns the stored code.
 */
#include "tqcore/base/os/AppLoop.h"

#include <atomic>

#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/os/PlatformSysColors.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"

namespace os {

namespace {

AppLoop* inst = nullptr;
std::atomic<int> storedExitCode{0};

}  // namespace

AppLoopImpl::AppLoopImpl() : runLoop_(CFRunLoopGetCurrent()) {
  // Builds the static run-loop manager now rather than on its first use.
  runLoopManager();
}

io::IoRunLoopManager& AppLoopImpl::runLoopManager() {
  static io::IoRunLoopManager manager;
  return manager;
}

int AppLoopImpl::run() {
  CFRunLoopRun();
  return storedExitCode;
}

void AppLoopImpl::quit() {
  CFRunLoopStop(runLoop_);
}

AppLoop::AppLoop() : AppLoop(true) {
  // The delegating constructor has already registered inst and run its assertion before impl is
  // made.
  impl.reset(new AppLoopImpl);
  // Without a user-interface layer of its own, the process takes this
  // platform's colours and appearance.
  installPlatformSysColors();
}

AppLoop::AppLoop(bool) {
  PLAT_ASSERT(!inst);
  inst = this;
}

AppLoop::~AppLoop() {
  impl.reset();
  inst = nullptr;
}

int AppLoop::run() {
  plat::initLogging();
  return impl->run();
}

void AppLoop::quit(int exitCode) {
  PLAT_ASSERT(inst);
  // The code is stored before the stop, so run returns this value.
  storedExitCode = exitCode;
  inst->impl->quit();
}

int AppLoop::exitCode() {
  return storedExitCode;
}

}  // namespace os
