#include "tqcore/base/crypto/RandomBytes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <vector>

namespace {

void onAlarm(int) {}

// Every byte of a buffer that starts zeroed is set on at least one of a few
// draws, while a timer interrupts the reads every millisecond (a large read
// then comes back short or fails with EINTR, and must go on).
TEST(os_RandomBytes, FillsTheWholeBufferThroughInterruptions) {
  struct sigaction sa = {}, old = {};
  sa.sa_handler = onAlarm;  // no SA_RESTART
  ASSERT_EQ(0, sigaction(SIGALRM, &sa, &old));
  struct itimerval every = {{0, 1000}, {0, 1000}}, off = {};
  ASSERT_EQ(0, setitimer(ITIMER_REAL, &every, nullptr));

  const size_t size = 4 << 20;
  std::vector<unsigned char> seen(size, 0);
  for (int draw = 0; draw < 4; ++draw) {
    std::vector<unsigned char> buf(size, 0);
    os::getRandomBytes(buf.data(), buf.size());
    for (size_t i = 0; i < size; ++i) seen[i] |= buf[i];
  }
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old, nullptr);

  size_t neverSet = 0;
  for (unsigned char b : seen) neverSet += b == 0;
  EXPECT_EQ(0u, neverSet);
  os::getRandomBytes(nullptr, 0);
}

}  // namespace
