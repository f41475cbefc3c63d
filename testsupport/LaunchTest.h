// Helpers for tests that start children: one select loop serves the whole
// program (the child-exit handler's wake-up pipe lives on it), and the
// launch child's report is one line of "name=value" fields.
#pragma once

#include <errno.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/Io.h"
#include "tqcore/base/os/LaunchWithPipe.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/InStream.h"

namespace testsupport {

// The program's one select loop, made on first use and never destroyed.
inline io::FdSelectManager& childLoop() {
  static io::FdSelectManager* manager = new io::FdSelectManager();
  return *manager;
}

// Runs the program's loop until done() or about seconds have passed. done()
// is asked once per pass and not again after it holds, so it may take
// something (an accepted connection) as it answers.
inline bool runUntil(const std::function<bool()>& done, int seconds = 10) {
  childLoop();
  int64_t end = plat::monotonicNow() + int64_t(seconds) * 1000 * plat::TicksPerMs;
  while (!done()) {
    if (plat::monotonicNow() > end) return false;
    childLoop().processEvents(50);
  }
  return true;
}

// One line from io, without its '\n'.
inline std::string readLine(io::Io& io) {
  std::string line;
  rdr::InStream* in = io.getInStream();
  for (char c; (c = char(in->readU8())) != '\n';) line.push_back(c);
  return line;
}

// The value of "name=" in a report line, or "<none>".
inline std::string reportField(const std::string& line, const char* name) {
  size_t at = (" " + line).find(std::string(" ") + name + "=");
  if (at == std::string::npos) return "<none>";
  size_t start = at + strlen(name) + 1;
  return line.substr(start, line.find(' ', start) - start);
}

// Keeps the connection a pipe launch hands over and counts the hand-overs.
struct PipeReceiver : os::LaunchWithPipeCallback {
  void launched(io::IoPtr& holder) override {
    calls++;
    io = std::move(holder);
  }
  int calls = 0;
  io::IoPtr io;
};

// Runs body in a forked child whose effective user is nobody (saved user
// root) and returns what body returned ("exception: ..." when it threw).
inline std::string asNobody(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) < 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    struct passwd* nobody = getpwnam("nobody");
    if (!nobody || seteuid(nobody->pw_uid) < 0) {
      result = "cannot become nobody";
    } else {
      try {
        result = body();
      } catch (const plat::Exception& e) {
        result = std::string("exception: ") + e.str();
      }
    }
    ssize_t ignored = write(fds[1], result.data(), result.size());
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  // A child left by an earlier test may end meanwhile; its SIGCHLD must not
  // cut the reading short (the child would then die writing its answer).
  while ((n = read(fds[0], buf, sizeof(buf))) != 0) {
    if (n > 0)
      out.append(buf, size_t(n));
    else if (errno != EINTR)
      break;
  }
  close(fds[0]);
  int ws;
  waitpid(pid, &ws, 0);
  return out;
}

}  // namespace testsupport
