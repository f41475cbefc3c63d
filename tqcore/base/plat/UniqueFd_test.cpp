/*
 * Checks that plat::UniqueFd closes its descriptor exactly once, on destruction or reset, and that
 * moves and release hand it over without closing it, using pipe ends as descriptors.
 */
#include "tqcore/base/plat/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// F_GETFD fails with -1 on a descriptor that is not open, so this tells a closed pipe end from a
// live one.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhenDestroyedOrReset) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    plat::UniqueFd a(fds[0]);
    plat::UniqueFd b(fds[1]);
    EXPECT_TRUE(a);
    b.reset();
    EXPECT_FALSE(b);
    EXPECT_FALSE(isOpen(fds[1]));
    EXPECT_TRUE(isOpen(fds[0]));
  }
  EXPECT_FALSE(isOpen(fds[0]));
}

TEST(UniqueFd, MoveTransfersAndReleaseGivesUp) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  plat::UniqueFd a(fds[0]);
  plat::UniqueFd b(std::move(a));
  EXPECT_EQ(a.get(), -1);
  EXPECT_EQ(b.get(), fds[0]);
  plat::UniqueFd c(fds[1]);
  c = std::move(b);  // closes fds[1], takes fds[0]
  EXPECT_FALSE(isOpen(fds[1]));
  int raw = c.release();
  EXPECT_EQ(raw, fds[0]);
  EXPECT_FALSE(c);
  EXPECT_TRUE(isOpen(raw));
  close(raw);
}

// Resetting closes a live read end; errno set just before must still read ENOENT afterwards.
TEST(UniqueFd, ResetKeepsErrno) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[1]);
  plat::UniqueFd a(fds[0]);
  errno = ENOENT;
  a.reset();
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
