// os::AppLoop: the one application loop of a process. main builds it, runs
// it, and anything on the loop's thread may end it with an exit code
// (os::AppLoop::quit). Its platform part is an os::AppLoopImpl; the one
// here runs the CoreFoundation run loop of the main thread, which serves
// every descriptor and timer of that thread through one
// io::IoRunLoopManager. A user-interface layer derives its own
// implementation and hands it over through the second constructor.
#pragma once

#include <memory>

#include "CoreFoundation/CFRunLoop.h"
#include "tqcore/base/os/AutoreleasePool.h"

namespace io {
class IoRunLoopManager;
}

namespace os {

class AppLoopImpl {
public:
  // Builds the thread's run-loop manager on first use (it lives until the
  // process exits) and keeps the calling thread's run loop.
  AppLoopImpl();
  virtual ~AppLoopImpl() {}
  AppLoopImpl(const AppLoopImpl&) = delete;
  AppLoopImpl& operator=(const AppLoopImpl&) = delete;

  // Runs the run loop until quit; returns the stored exit code.
  virtual int run();
  // Stops the run loop; from another thread this also wakes it. A quit
  // before run makes the next run return at once.
  virtual void quit();

  // The main thread's fd manager, built by the first implementation.
  static io::IoRunLoopManager& runLoopManager();

private:
  AutoreleasePool pool_;
  CFRunLoopRef runLoop_;
};

class AppLoop {
public:
  // With the run-loop implementation and this platform's colours
  // (os::installPlatformSysColors); a second loop in the process is a fatal
  // assertion "!inst".
  AppLoop();
  // For a platform subclass that sets impl itself afterwards; the same
  // assertion.
  explicit AppLoop(bool withoutImpl);
  virtual ~AppLoop();
  AppLoop(const AppLoop&) = delete;
  AppLoop& operator=(const AppLoop&) = delete;

  // Starts logging once (plat::initLogging), runs the implementation and
  // returns the exit code of the last quit.
  int run();
  // Stores exitCode and stops the loop. Without a loop: fatal assertion
  // "inst".
  static void quit(int exitCode);
  // The code stored by the last quit (0 before any).
  static int exitCode();

protected:
  std::unique_ptr<AppLoopImpl> impl;
};

}  // namespace os
