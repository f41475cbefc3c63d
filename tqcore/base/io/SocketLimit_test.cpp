// The descriptor limit that the first socket of a process lowers. A program
// of its own, so that no earlier socket of the same process has run the
// once-per-process preparation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tqcore/base/io/SocketUtil.h"

namespace {

// Exit codes of the child: 0 when all held, else the failed step.
int childBody() {
  struct rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = 4096;
  if (setrlimit(RLIMIT_NOFILE, &limit) < 0)
    return 10;
  int fd = os::socketCloexec(AF_INET, SOCK_STREAM, 0);
  close(fd);
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur != 1024)
    return 11;
  struct sigaction sa;
  sigaction(SIGPIPE, nullptr, &sa);
  if (sa.sa_handler != SIG_IGN)
    return 12;
  // What a launched child gets just before exec.
  os::restoreFileLimit(true);
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur != 4096)
    return 13;
  sigaction(SIGPIPE, nullptr, &sa);
  if (sa.sa_handler != SIG_DFL)
    return 14;
  return 0;
}

TEST(SocketLimit, FirstSocketLowersTheSoftLimitAndAChildGetsItBack) {
  struct rlimit limit;
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 4096)
    GTEST_SKIP() << "hard descriptor limit below 4096";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0)
    _exit(childBody());
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
