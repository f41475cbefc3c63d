// The program's start-up on GNUstep: the defaults registered before the
// shared application, and an uncaught NSException that ends the program
// with status 70 instead of waiting in GNUstep's modal panel, and the
// radio button and check box images that read on a white window.
#import <AppKit/NSButton.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSFont.h>
#import <Foundation/NSException.h>
#import <Foundation/NSUserDefaults.h>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"

extern char** environ;

namespace {

struct ChildResult {
  int status = -1;         // exit status, or -1 when killed by a signal or timed out
  std::string output;      // standard output and error together
  double secondsToExit = -1;  // from the "raising" line to the end
};

// Runs UncaughtException.DISABLED_Child in a new run of this program and
// waits at most the bound for it to end.
ChildResult runChild(double boundSeconds) {
  ChildResult result;
  int out[2];
  if (pipe(out) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = "/proc/self/exe";
  const char* argv[] = {self.c_str(), "--gtest_filter=UncaughtException.DISABLED_Child",
                        "--gtest_also_run_disabled_tests", "--gtest_catch_exceptions=0",
                        nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char**>(argv),
                            environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return result;
  }
  // Not to the end of the output: daemons GNUstep starts on demand (gdnc,
  // gpbs) inherit it and outlive the program.
  auto start = std::chrono::steady_clock::now();
  auto raised = start;
  bool seenRaise = false;
  int status = 0;
  bool ended = false;
  while (!ended) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, ended ? 0 : 20) > 0) {
      char buffer[512];
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      result.output.append(buffer, size_t(n));
    }
    if (!seenRaise && result.output.find("raising\n") != std::string::npos) {
      seenRaise = true;
      raised = std::chrono::steady_clock::now();
    }
    if (!ended && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(boundSeconds)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(out[0]);
      return result;
    }
  }
  close(out[0]);
  if (seenRaise)
    result.secondsToExit =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - raised).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

// The child: with the application and a window up, raises an NSException
// that nothing catches. (One raised while -[NSApplication run] dispatches
// an event is caught by run itself, as on the Mac, and never gets here.)
TEST(UncaughtException, DISABLED_Child) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSWindow* window = [[[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 300, 200)
                                                  styleMask:NSTitledWindowMask
                                                    backing:NSBackingStoreBuffered
                                                      defer:NO] autorelease];
  testsupport::focusWindow(window);
  std::printf("raising\n");
  std::fflush(stdout);
  [NSException raise:@"TqTestError" format:@"boom %d", 7];
  FAIL() << "the exception returned";
}

TEST(UncaughtException, EndsTheProgramWithStatus70) {
  // Generous: GNUstep's panel would wait forever; the handler takes
  // milliseconds.
  ChildResult child = runChild(60);
  EXPECT_EQ(child.status, 70) << child.output;
  EXPECT_NE(child.output.find("Uncaught exception TqTestError: boom 7\n"), std::string::npos)
      << child.output;
  EXPECT_GE(child.secondsToExit, 0);
  EXPECT_LT(child.secondsToExit, 10) << "the program took long to end";
  std::printf("ended %.3f s after the raise\n", child.secondsToExit);
}

TEST(AppStartup, DefaultsAreRegisteredBeforeTheApplication) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSUserDefaults* defaults = [NSUserDefaults standardUserDefaults];
  EXPECT_FALSE([defaults boolForKey:@"GSX11HandlesWindowDecorations"]);
  EXPECT_NE([defaults objectForKey:@"GSX11HandlesWindowDecorations"], nil);
  EXPECT_TRUE([defaults boolForKey:@"GSSuppressAppIcon"]);
  EXPECT_EQ([defaults integerForKey:@"NSFontSize"], 13);
  EXPECT_EQ([NSFont systemFontSize], 13);
  // A second call changes nothing.
  TqPrepareApplication();
  EXPECT_EQ([defaults integerForKey:@"NSFontSize"], 13);
}

// On a white window the selected radio button stands out from the one
// beside it: GNUstep's own images (a white disc for on, a clear one for
// off) look alike there.
TEST(AppStartup, ASelectedRadioButtonDiffersFromAnUnselectedOneOnWhite) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  testsupport::TestWindow window(NSMakeRect(100, 100, 80, 40));
  [window.get() setBackgroundColor:[NSColor whiteColor]];
  NSButton* radios[2];
  for (int i = 0; i < 2; ++i) {
    radios[i] = [[[NSButton alloc] initWithFrame:NSMakeRect(10 + 40 * i, 10, 20, 20)] autorelease];
    [radios[i] setButtonType:NSButtonTypeRadio];
    [radios[i] setTitle:@""];
    [radios[i] setState:i == 0 ? NSOnState : NSOffState];
    [[window.get() contentView] addSubview:radios[i]];
  }
  [window.get() display];
  testsupport::Capture shots[2] = {testsupport::captureView(radios[0]),
                                   testsupport::captureView(radios[1])};
  ASSERT_EQ(shots[0].width(), shots[1].width());
  ASSERT_EQ(shots[0].height(), shots[1].height());
  // Both show something on the white; they differ in a good part of it.
  int differing = 0, drawn[2] = {0, 0};
  for (int y = 0; y < shots[0].height(); ++y) {
    for (int x = 0; x < shots[0].width(); ++x) {
      testsupport::Rgba a = shots[0].pixelAt(x, y), b = shots[1].pixelAt(x, y);
      int distance = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      differing += distance > 96;
      for (int i = 0; i < 2; ++i) {
        testsupport::Rgba c = i == 0 ? a : b;
        drawn[i] += c.r + c.g + c.b < 3 * 255 - 96;
      }
    }
  }
  EXPECT_GT(drawn[0], 10) << testsupport::keepFailedImage(shots[0]);
  EXPECT_GT(drawn[1], 10) << testsupport::keepFailedImage(shots[1]);
  EXPECT_GT(differing, 40) << testsupport::keepFailedImage(shots[0]) << " "
                           << testsupport::keepFailedImage(shots[1]);
}

// On a white window an unchecked box is a closed outline around white (not
// GNUstep's bevel, whose top and left edges vanish there), a checked one is
// filled, and both stand apart from their title.
TEST(AppStartup, CheckBoxesShowAClosedBoxApartFromTheirTitle) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  testsupport::TestWindow window(NSMakeRect(100, 100, 160, 40));
  [window.get() setBackgroundColor:[NSColor whiteColor]];
  NSButton* checks[2];
  for (int i = 0; i < 2; ++i) {
    checks[i] = [[[NSButton alloc] initWithFrame:NSMakeRect(10 + 70 * i, 10, 60, 20)] autorelease];
    [checks[i] setButtonType:NSButtonTypeSwitch];
    [checks[i] setTitle:@"Label"];
    [checks[i] setState:i == 0 ? NSOffState : NSOnState];
    [[window.get() contentView] addSubview:checks[i]];
  }
  [window.get() display];
  for (int i = 0; i < 2; ++i) {
    testsupport::Capture shot = testsupport::captureView(checks[i]);
    testsupport::Indicator box = testsupport::findIndicator(shot);
    ASSERT_GE(box.left, 0) << testsupport::keepFailedImage(shot);
    EXPECT_GE(box.width(), 10) << testsupport::keepFailedImage(shot);
    EXPECT_GE(box.height(), 10) << testsupport::keepFailedImage(shot);
    if (i == 0) {
      EXPECT_TRUE(testsupport::closedOutline(shot, box)) << testsupport::keepFailedImage(shot);
    } else {
      EXPECT_FALSE(testsupport::isWhite(
          shot.pixelAt((box.left + box.right) / 2, (box.top + box.bottom) / 2)))
          << testsupport::keepFailedImage(shot);
    }
    // At least two white columns before the title begins.
    int gap = testsupport::gapAfter(shot, box);
    EXPECT_GE(gap, 2) << testsupport::keepFailedImage(shot);
    EXPECT_LT(gap, shot.width() - box.right - 1) << "no title in " << testsupport::keepFailedImage(shot);
  }
}
