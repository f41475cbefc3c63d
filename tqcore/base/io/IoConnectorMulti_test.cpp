// The connector list over scripted members that the test finishes by hand,
// with the clock under the test's control.
#include "tqcore/base/io/IoConnectorMulti.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/LoopTest.h"
#include "tqcore/base/io/FdIo.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/Exception.h"

namespace {

using testsupport::FakeClock;

// What happened to the members, by name.
struct Journal {
  // Each member's start time in clock ticks, keyed by name. A missing entry means the member never
  // started.
  std::map<std::string, int64_t> startedAt;
  // Member names in the order their destructors ran.
  std::vector<std::string> destroyed;
};

struct Member : io::IoConnectorBase {
  Member(Journal* journal, const char* name, FakeClock* clock)
      : journal(journal), name(name), clock(clock) {}
  ~Member() override { journal->destroyed.push_back(name); }
  void start(io::IoConnected* cb) override {
    journal->startedAt[name] = clock->now();
    // The base arms a 0 ms timer whose startConnect does nothing. The member then stays pending
    // until the test calls fail or succeed.
    IoConnectorBase::start(cb);
  }
  void cancel() override {}
  void fail() { notifyFailed(plat::Exception(name.c_str())); }
  void succeed(io::Io* io) { notifyConnected(io); }
  io::Io* connect() override {
    // The first letter of the name picks the behaviour: 'x' throws an exception carrying the name,
    // 'n' returns null, and any other letter returns the member itself as a pointer that is only
    // compared and never used as a connection.
    if (name[0] == 'x') throw plat::Exception(name.c_str());
    return name[0] == 'n' ? nullptr : reinterpret_cast<io::Io*>(this);
  }
  Journal* journal;
  std::string name;
  FakeClock* clock;
};

struct Result : io::IoConnected {
  void ioConnected(io::IoConnector&, io::Io* io_) override { io = io_; ++reports; }
  void ioConnectFailed(io::IoConnector&, const plat::Exception& e) override {
    error = e.str();
    ++reports;
  }
  io::Io* io = nullptr;
  std::string error;
  int reports = 0;
};

struct MultiTest : ::testing::Test {
  io::IoConnectorMulti* makeList(int stagger) {
    list = new io::IoConnectorMulti(stagger);
    for (const char* n : {"a", "b", "c"}) {
      members.push_back(new Member(&journal, n, &clock));
      list->add(members.back());
    }
    return list;
  }
  // The list owns the members, so deleting it destroys them too. The members vector holds only
  // borrowed pointers.
  ~MultiTest() override { delete list; }
  int64_t startMs(const char* name) {
    auto it = journal.startedAt.find(name);
    // Milliseconds from t0 to the start, or -1 if the member never started.
    return it == journal.startedAt.end() ? -1 : (it->second - t0) / plat::TicksPerMs;
  }

  io::FdSelectManager manager;
  FakeClock clock;
  int64_t t0 = clock.now();
  Journal journal;
  std::vector<Member*> members;
  io::IoConnectorMulti* list = nullptr;
  Result result;
};

TEST_F(MultiTest, StaggeredMembersStart10MsApartAndTheFirstSuccessWins) {
  makeList(10)->start(&result);
  for (int i = 0; i < 3; ++i) {
    // Each pass fires the timers that are due and then moves the clock forward 10 ms; "a" starts
    // directly inside start.
    manager.processEvents(0);
    clock.advanceMs(10);
  }
  manager.processEvents(0);
  EXPECT_EQ(0, startMs("a"));
  EXPECT_EQ(10, startMs("b"));
  EXPECT_EQ(20, startMs("c"));

  int fds[2];
  os::makeSocketPair(fds);
  io::Io* io = new io::FdIo(fds[0]);
  // "b" wins while "a" and "c" are still pending.
  members[1]->succeed(io);
  EXPECT_EQ(io, result.io);
  EXPECT_EQ(1, result.reports);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), journal.destroyed);
  // The test now owns the connection, so it shuts it down and closes the other end of the pair.
  io->shutdown(false, false);
  close(fds[1]);
}

TEST_F(MultiTest, AFailureStartsTheNextAtOnceAndOnlyTheLastFailureIsReported) {
  makeList(10)->start(&result);
  // The failure cancels the stagger timer and startNext re-arms it, so "c" starts 10 ms after "b".
  members[0]->fail();  // "b" starts now, not after 10 ms
  EXPECT_EQ(0, startMs("b"));
  clock.advanceMs(10);
  manager.processEvents(0);
  EXPECT_EQ(10, startMs("c"));
  members[2]->fail();
  // "b" is still trying (started_ 2, failed_ 2), so nothing is reported yet.
  EXPECT_EQ(0, result.reports);
  members[1]->fail();
  EXPECT_EQ(1, result.reports);
  // The error reported is the last one to arrive, not that of the first member started.
  EXPECT_EQ("b", result.error);
}

TEST_F(MultiTest, WithoutStaggerAMemberStartsOnlyWhenThePreviousFailed) {
  makeList(-1)->start(&result);
  // Without stagger no timer is armed, so the 1000 ms pass starts nothing.
  clock.advanceMs(1000);
  manager.processEvents(0);
  EXPECT_EQ(-1, startMs("b"));
  members[0]->fail();
  EXPECT_EQ(1000, startMs("b"));
  EXPECT_EQ(-1, startMs("c"));
  members[1]->fail();
  members[2]->fail();
  EXPECT_EQ(1, result.reports);
  EXPECT_EQ("c", result.error);
}

TEST_F(MultiTest, SynchronousConnectIgnoresAllButTheLastMembersErrors) {
  struct Case {
    std::vector<const char*> names;
    int winner;         // index of the member whose connection is returned, -1 none
    const char* error;  // the exception expected, or null
  } cases[] = {
      {{"x1", "ok", "x2"}, 1, nullptr},
      {{"x1", "n", "ok"}, 2, nullptr},
      {{"x1", "x2", "x3"}, -1, "x3"},
      {{"n", "n"}, -1, nullptr},
  };
  // The journal is shared across cases, but these checks only look at return values and
  // exceptions.
  for (const Case& c : cases) {
    io::IoConnectorMulti multi(-1);
    std::vector<Member*> ms;
    for (const char* n : c.names) {
      ms.push_back(new Member(&journal, n, &clock));
      multi.add(ms.back());
    }
    try {
      io::Io* io = multi.connect();
      // Getting here means connect did not throw; the first name identifies the failing case.
      EXPECT_EQ(nullptr, c.error) << c.names[0];
      EXPECT_EQ(c.winner < 0 ? nullptr : reinterpret_cast<io::Io*>(ms[size_t(c.winner)]), io);
    } catch (plat::Exception& e) {
      ASSERT_NE(nullptr, c.error);
      EXPECT_STREQ(c.error, e.str());
    }
  }
}

}  // namespace
