// Name resolution: the blocking lookup, the resolver with its worker thread
// over a socket pair, and the manager that hands resolvers out. Names are
// "localhost" and numeric loopback addresses only.
#include "tqcore/base/io/IpResolver.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <mutex>
#include <string>
#include <vector>

#include "testsupport/LoopTest.h"
#include "tqcore/base/io/IpResolverIpc.h"
#include "tqcore/base/io/IpResolverMgr.h"
#include "tqcore/base/plat/Thread.h"

namespace {

using testsupport::runUntil;

// Answers as they arrive.
struct Answers : io::IpResolver::Callback {
  // Only the last answer is kept; calls counts resolved and failed together.
  void resolved(io::IpResolver*, const std::vector<io::IpInfo>& a) override {
    addresses = a;
    ++calls;
  }
  void failed(io::IpResolver*, const plat::Exception& e) override {
    error = e.str();
    type = e.typeName();
    // The code is kept only for lookup failures; other failures leave it 0.
    if (auto* g = dynamic_cast<const io::GetAddrInfoException*>(&e)) code = g->code();
    ++calls;
  }
  void resolverGone(io::IpResolver*) override { ++gone; }
  std::vector<io::IpInfo> addresses;
  std::string error, type;
  int code = 0, calls = 0, gone = 0;
};

// Counts the threads created with a name.
struct ThreadWatch {
  // The hook is a plain function, so the lines and their mutex are static and shared; they are
  // cleared at the start of each test.
  ThreadWatch() { previous = plat::setThreadTraceHook(&hook); lines().clear(); }
  ~ThreadWatch() { plat::setThreadTraceHook(previous); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static void hook(const char* line) {
    // Trace lines may come from worker threads while the test reads them.
    std::lock_guard<std::mutex> lock(mutex());
    lines().push_back(line);
  }
  int created(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex());
    int n = 0;
    for (const std::string& l : lines())
      if (l.compare(0, 7, "created") == 0 && l.find(" " + name + " ") != std::string::npos) ++n;
    return n;
  }
  plat::ThreadTraceHook previous;
};

TEST(IpResolve, BlockingLookupFiltersByFamilyAndRefusesOverlongNames) {
  std::vector<io::IpInfo> a;
  // A numeric IPv4 host with family 0 yields exactly one address.
  io::IpResolver::ipResolve(a, "127.0.0.1", 80, 0);
  ASSERT_EQ(1u, a.size());
  EXPECT_STREQ("127.0.0.1::80", a[0].endpointText());

  io::IpResolver::ipResolve(a, "localhost", 443, AF_INET);
  ASSERT_FALSE(a.empty());
  for (const io::IpInfo& i : a) EXPECT_EQ(AF_INET, i.family());

  // The IPv6 loopback has no IPv4 form; the lookup either fails or leaves no address of the
  // family, and both throw.
  EXPECT_THROW(io::IpResolver::ipResolve(a, "::1", 80, AF_INET), io::GetAddrInfoException);
  try {
    // 256 bytes is one over the limit, so the call fails before getaddrinfo runs.
    io::IpResolver::ipResolve(a, std::string(256, 'a').c_str(), 80, 0);
    FAIL();
  } catch (io::GetAddrInfoException& e) {
    EXPECT_EQ(EAI_NONAME, e.code());
  }
}

struct ResolverTest : ::testing::Test {
  io::FdSelectManager manager;
  ThreadWatch threads;
};

TEST_F(ResolverTest, ANumericHostIsAnsweredOnTheNextPassWithoutAThread) {
  io::IpResolverViaThread resolver;
  Answers answers;
  resolver.resolve(&answers, "127.0.0.1", 8080, 0);
  EXPECT_EQ(0, answers.calls);
  // Immediate answers are not counted as pending; only requests sent to the worker are.
  EXPECT_EQ(0, resolver.pendingCount());
  manager.processEvents(0);
  ASSERT_EQ(1, answers.calls);
  ASSERT_EQ(1u, answers.addresses.size());
  EXPECT_STREQ("127.0.0.1::8080", answers.addresses[0].endpointText());
  // Numeric hosts never start the worker.
  EXPECT_EQ(0, threads.created("IpResolveThread"));
}

TEST_F(ResolverTest, NamesGoToTheWorkerThreadAndFailuresComeBackTyped) {
  io::IpResolverViaThread resolver;
  Answers local, wrongFamily, tooLong;
  resolver.resolve(&local, "localhost", 80, 0);
  resolver.resolve(&wrongFamily, "::1", 80, AF_INET);  // numeric, but not IPv4
  resolver.resolve(&tooLong, std::string(300, 'b').c_str(), 80, 0);
  // The name and the numeric IPv6 host with family AF_INET go to the worker; the overlong name is
  // failed locally.
  EXPECT_EQ(2, resolver.pendingCount());
  ASSERT_TRUE(runUntil(manager, [&] { return local.calls + wrongFamily.calls + tooLong.calls == 3; }));

  // Both worker requests share one thread.
  EXPECT_EQ(1, threads.created("IpResolveThread"));
  ASSERT_FALSE(local.addresses.empty()) << local.error;
  for (const io::IpInfo& a : local.addresses) EXPECT_TRUE(a.isLoopback()) << a.endpointText();
  EXPECT_EQ("GetAddrInfo", wrongFamily.type);
  EXPECT_NE(0, wrongFamily.code);
  EXPECT_EQ(EAI_NONAME, tooLong.code);
  EXPECT_EQ(0, resolver.pendingCount());
}

TEST_F(ResolverTest, ACancelledRequestStillConsumesItsAnswer) {
  io::IpResolverViaThread resolver;
  Answers first, second;
  resolver.resolve(&first, "localhost", 1, 0);
  resolver.resolve(&second, "localhost", 2, AF_INET);
  // The first answer still arrives and is dropped, so the second request gets its own answer: port
  // 2, IPv4 only.
  resolver.cancel(&first);
  ASSERT_TRUE(runUntil(manager, [&] { return second.calls == 1; }));
  EXPECT_EQ(0, first.calls);
  ASSERT_FALSE(second.addresses.empty());
  for (const io::IpInfo& a : second.addresses) {
    EXPECT_EQ(AF_INET, a.family());
    EXPECT_EQ(2, a.port());
  }
}

TEST_F(ResolverTest, DestroyingAResolverTellsQueuedRequestersAndEndsTheWorker) {
  Answers pending, immediate;
  {
    io::IpResolverViaThread resolver;
    resolver.resolve(&pending, "localhost", 1, 0);
    resolver.resolve(&immediate, "127.0.0.1", 1, 0);
  }
  // One request sent to the worker and one immediate: each is told once, during destruction.
  EXPECT_EQ(2, pending.gone + immediate.gone);
  manager.processEvents(0);
  // Nothing is delivered after destruction, not even on a later pass.
  EXPECT_EQ(0, pending.calls + immediate.calls);
}

TEST_F(ResolverTest, AFailedThreadStartFailsTheQueuedRequests) {
  struct NoThreads {
    NoThreads() { previous = plat::setThreadCreateFunction(&refuse); }
    ~NoThreads() { plat::setThreadCreateFunction(previous); }
    // Every thread start fails with EAGAIN. The first resolve then starts the fail timer, and the
    // second only queues behind it.
    static int refuse(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }
    plat::ThreadCreateFn previous;
  } noThreads;
  io::IpResolverViaThread resolver;
  Answers a, b;
  resolver.resolve(&a, "localhost", 1, 0);
  resolver.resolve(&b, "localhost", 2, 0);
  manager.processEvents(0);
  // Both requests fail together when the fail timer runs closed.
  EXPECT_EQ("Comms failure to IpResolveServer", a.error);
  EXPECT_EQ("IpResolve", b.type);
}

TEST_F(ResolverTest, TheManagerSpreadsLoadOverThreeAndRetiresIdleOnes) {
  // Shortened so idle resolvers retire within the test.
  io::IpResolverMgr::setRetireIntervalMs(100);
  std::vector<io::IpResolver*> got;
  Answers answers[4];
  for (Answers& a : answers) {
    // Each request leaves its resolver busy: the first three calls each create a resolver, and the
    // fourth gets the first, since all have one pending request.
    io::IpResolver* r = io::IpResolverMgr::getResolver();
    got.push_back(r);
    r->resolve(&a, "localhost", 1, 0);
  }
  EXPECT_EQ(3, io::IpResolverMgr::instance().resolverCount());
  EXPECT_NE(got[0], got[1]);
  EXPECT_NE(got[1], got[2]);
  EXPECT_EQ(got[0], got[3]);  // all busy: the least busy, the first on a tie
  // Each answer comes, and the idle resolvers go: one that still waits for
  // its answers stays, so one left alone does not mean every answer came.
  auto answered = [&] {
    for (Answers& a : answers)
      if (a.calls == 0) return false;
    return true;
  };
  ASSERT_TRUE(runUntil(manager, [&] { return answered() && io::IpResolverMgr::instance().resolverCount() == 1; }));
  for (Answers& a : answers) EXPECT_EQ(1, a.calls);
  // The shared manager keeps this setting across tests, so the default is restored.
  io::IpResolverMgr::setRetireIntervalMs(60000);
}

}  // namespace
