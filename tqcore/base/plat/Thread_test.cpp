/*
 * Tests plat::Thread mainly through its trace lines: each test installs captureTrace as the trace
 * hook on a cleared list and compares what it captured with lines built in the same format as
 * Thread::trace. Thread creation is counted or made to fail by swapping the create function, and
 * TearDown restores both the hook and the create function so tests do not affect each other.
 * Runners and subclasses record what ran and which Thread object they saw.
 */
#include "tqcore/base/plat/Thread.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tqcore/base/plat/Exception.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Time.h"

namespace {

// Worker threads append lines too, so every access to the list takes this mutex.
std::mutex traceMutex;
std::vector<std::string> traces;

void captureTrace(const char* line) {
  std::lock_guard<std::mutex> lock(traceMutex);
  traces.push_back(line);
}

// Captures the trace lines of one test.
class ThreadTest : public testing::Test {
protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lock(traceMutex);
      // Cleared before the hook is installed, so no line from an earlier test leaks in.
      traces.clear();
    }
    plat::setThreadTraceHook(captureTrace);
  }
  void TearDown() override {
    plat::setThreadTraceHook(nullptr);
    plat::setThreadCreateFunction(nullptr);
  }

  // The captured lines whose event word is one of events, in order.
  static std::vector<std::string> linesFor(std::initializer_list<const char*> events) {
    std::lock_guard<std::mutex> lock(traceMutex);
    std::vector<std::string> out;
    // The event padded by "%-9s" must be followed by a space: for "join", the line "joined    ..."
    // fails because its fifth character is 'e'.
    for (const std::string& line : traces)
      for (const char* event : events)
        if (line.compare(0, strlen(event), event) == 0 && line[strlen(event)] == ' ')
          out.push_back(line);
    return out;
  }

  // Builds the expected line with the format Thread::trace uses.
  static std::string line(const char* event, const char* name, pthread_t handle,
                          const char* detail = nullptr) {
    char buf[1024];
    snprintf(buf, sizeof buf, "%-9s %s %lx%s%s", event, name, (unsigned long)handle,
             detail ? ": " : "", detail ? detail : "");
    return buf;
  }
};

struct RecordingRunner : plat::ThreadRunner {
  void run(plat::Thread* thread) override {
    ++runs;
    seenThread = thread;
    seenCurrent = plat::Thread::current();
  }
  // Atomic because the worker writes these fields and the test thread reads them.
  std::atomic<int> runs{0};
  std::atomic<plat::Thread*> seenThread{nullptr};
  std::atomic<plat::Thread*> seenCurrent{nullptr};
};

TEST_F(ThreadTest, RunnerRunsOnTheNewThreadAndEventsAreTraced) {
  RecordingRunner runner;
  pthread_t handle;
  {
    plat::Thread thread("worker", &runner);
    EXPECT_EQ(plat::Thread::NotStarted, thread.state());
    thread.start();
    // Read after start, once native_ holds the created thread's handle.
    handle = thread.nativeHandle();
    thread.join();
    EXPECT_EQ(plat::Thread::Joined, thread.state());
    EXPECT_EQ(1, runner.runs);
    EXPECT_EQ(&thread, runner.seenThread);
    // current() on the worker returns the running object, because threadBody stores it before run.
    EXPECT_EQ(&thread, runner.seenCurrent);
    // On the test thread current() gives the adopted object, never the worker's.
    EXPECT_NE(plat::Thread::current(), &thread);
  }
  // The new thread's events, then the owner's; joined only after stopped.
  EXPECT_EQ((std::vector<std::string>{line("started", "worker", handle),
                                      line("stopped", "worker", handle)}),
            linesFor({"started", "stopped"}));
  // "created" shows handle 0 because nothing has been created yet.
  EXPECT_EQ((std::vector<std::string>{line("created", "worker", 0),
                                      line("join", "worker", handle),
                                      line("joined", "worker", handle),
                                      line("destroy", "worker", handle),
                                      line("destroyed", "worker", handle)}),
            linesFor({"created", "join", "joined", "destroy", "destroyed"}));
  // join waits for the thread, so "stopped" always comes before "joined".
  std::vector<std::string> order = linesFor({"stopped", "joined"});
  EXPECT_EQ(line("stopped", "worker", handle), order.at(0));
}

TEST_F(ThreadTest, NeverStartedThreadIsNotJoined) {
  { plat::Thread thread("idle"); }
  // A never-started thread still traces join and joined, all with handle 0, because pthread_join
  // is skipped.
  EXPECT_EQ((std::vector<std::string>{line("created", "idle", 0), line("destroy", "idle", 0),
                                      line("join", "idle", 0), line("joined", "idle", 0),
                                      line("destroyed", "idle", 0)}),
            linesFor({"created", "destroy", "join", "joined", "destroyed"}));
}

struct ThrowingRunner : plat::ThreadRunner {
  void run(plat::Thread*) override { throw plat::Exception("x"); }
};

TEST_F(ThreadTest, ExceptionFromTheWorkIsTracedAsFailed) {
  ThrowingRunner runner;
  plat::Thread thread("thrower", &runner);
  thread.start();
  pthread_t handle = thread.nativeHandle();
  thread.join();
  EXPECT_EQ(plat::Thread::Joined, thread.state());
  // No "stopped" line: the exception skips it, and "failed" carries the exception text.
  EXPECT_EQ((std::vector<std::string>{line("started", "thrower", handle),
                                      line("failed", "thrower", handle, "x")}),
            linesFor({"started", "stopped", "failed"}));
  // line("", "", h) is nine padding spaces, a space, an empty name and a space before the hex
  // handle, so substr(11) leaves just the handle; "failed" padded to nine plus " thrower "
  // rebuilds the prefix.
  EXPECT_EQ("failed    thrower " + line("", "", handle).substr(11) + ": x",
            linesFor({"failed"}).at(0));
}

std::atomic<int> createCalls{0};
int countingCreate(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                   void* arg) {
  ++createCalls;
  return pthread_create(thread, attr, body, arg);
}

TEST_F(ThreadTest, StartingTwiceCreatesOneThread) {
  // Reset because the counter is shared by every test in the program.
  createCalls = 0;
  plat::setThreadCreateFunction(countingCreate);
  RecordingRunner runner;
  plat::Thread thread("twice", &runner);
  thread.start();
  thread.start();
  thread.join();
  // The state is Joined, not NotStarted, so start returns without creating.
  thread.start();  // joined: still nothing
  EXPECT_EQ(1, createCalls);
  EXPECT_EQ(1, runner.runs);
  EXPECT_EQ(plat::Thread::Joined, thread.state());
}

int failingCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST_F(ThreadTest, FailedCreationIsReportedAndTheThreadCanStartLater) {
  plat::setThreadCreateFunction(failingCreate);
  RecordingRunner runner;
  plat::Thread thread("nocreate", &runner);
  try {
    thread.start();
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    // The create function's error code is carried into the exception unchanged.
    EXPECT_EQ(EAGAIN, e.errorNumber());
    EXPECT_EQ(0, strncmp("pthread_create: ", e.str(), 16)) << e.str();
    // The failure is traced with handle 0 because native_ is reset before the trace.
    EXPECT_EQ((std::vector<std::string>{line("failed", "nocreate", 0, e.str())}),
              linesFor({"failed"}));
  }
  EXPECT_EQ(plat::Thread::NotStarted, thread.state());
  EXPECT_EQ((pthread_t)0, thread.nativeHandle());

  // Null restores pthread_create; the retry works because the state went back to NotStarted.
  plat::setThreadCreateFunction(nullptr);
  thread.start();
  thread.join();
  EXPECT_EQ(1, runner.runs);
}

// A subclass that overrides run() is joined before its own destructor runs.
struct CountingThread : plat::Thread {
  explicit CountingThread(std::atomic<int>* counter) : plat::Thread("sub"), counter_(counter) {}
  // Joins here, as Thread.h requires, because by the time the base destructor runs the run()
  // override would be gone.
  ~CountingThread() override { join(); }
  void run() override { ++*counter_; }
  std::atomic<int>* counter_;
};

TEST_F(ThreadTest, SubclassOverridesRun) {
  std::atomic<int> counter{0};
  CountingThread thread(&counter);
  thread.start();
  thread.join();
  EXPECT_EQ(1, counter);
}

struct SelfDeletingThread : plat::Thread {
  SelfDeletingThread(std::atomic<bool>* deleted) : plat::Thread("selfdel"), deleted_(deleted) {}
  ~SelfDeletingThread() override { *deleted_ = true; }
  std::atomic<bool>* deleted_;
};

TEST_F(ThreadTest, DeleteOnExitHandsTheObjectToTheThread) {
  std::atomic<bool> deleted{false};
  SelfDeletingThread* thread = new SelfDeletingThread(&deleted);
  thread->setDeleteOnExit();
  thread->start();
  // Deletion happens on the worker, so this polls for about five seconds at most; "destroyed" is
  // traced only after the subclass destructor has set the flag.
  for (int i = 0; i < 5000 && linesFor({"destroyed"}).empty(); ++i) plat::sleepMs(1);
  EXPECT_TRUE(deleted);
  // Joining is left out for such a thread.
  EXPECT_TRUE(linesFor({"join", "joined"}).empty());
  EXPECT_EQ(1u, linesFor({"destroyed"}).size());
}

TEST_F(ThreadTest, CurrentOnTheMainThreadIsOneAdoptedObject) {
  plat::Thread* main = plat::Thread::current();
  EXPECT_EQ(main, plat::Thread::current());
  EXPECT_STREQ("Native", main->getName());
  EXPECT_EQ(plat::Thread::Adopted, main->state());
  EXPECT_TRUE(pthread_equal(pthread_self(), main->nativeHandle()));
  // An Adopted state makes join return without tracing.
  main->join();  // an adopted thread is never joined
  EXPECT_TRUE(linesFor({"join", "joined"}).empty());
  // The main thread is adopted once per process, so the "native" line is
  // only seen when no earlier test in this program asked for it.
  std::vector<std::string> adopted = linesFor({"native"});
  // Zero or one line, depending on whether an earlier test already adopted the main thread.
  EXPECT_LE(adopted.size(), 1u);
  for (const std::string& text : adopted)
    EXPECT_EQ(line("native", "Native", pthread_self()), text);
}

TEST_F(ThreadTest, TracesGoToTheThreadingLogSourceAtDebugLevel) {
  // Captures records of the "Threading" source at level 100, the level that trace lines use.
  testsupport::LogCapture log("capthreads", "Threading", 100);
  { plat::Thread thread("logged"); }
  std::vector<testsupport::LogRecord> expected;
  for (const std::string& text : {line("created", "logged", 0), line("destroy", "logged", 0),
                                  line("join", "logged", 0), line("joined", "logged", 0),
                                  line("destroyed", "logged", 0)})
    expected.push_back({100, "Threading", text});
  EXPECT_EQ(expected, log.records());

  log.clear();
  // With the route at 30, the level-100 trace lines are expected to be dropped.
  log.route("Threading", 30);
  { plat::Thread thread("quiet"); }
  EXPECT_TRUE(log.records().empty());
}

}  // namespace
