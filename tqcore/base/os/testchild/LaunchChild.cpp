// A child for the launch tests. argv[1] names what it does; the launcher's
// arguments follow.
//   report: connects to the parent, writes one line "pid=%d ruid=%d
//           euid=%d same01=%d pipe=<pipe name> ld=<number of LD_ variables>
//           path=<PATH> args=<the arguments after the pipe name, by ",">"
//           and then waits for the parent to close the channel;
//   echo:   connects and sends back every byte until the channel closes;
//   ping:   answers each named message "ping" (a string body) with "pong"
//           carrying the same string, until the channel closes.
#include <sys/stat.h>

#include <cstring>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

extern char** environ;

namespace {

bool sameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void drain(rdr::InStream& in, rdr::OutStream* echo) {
  try {
    for (;;) {
      uint8_t b = in.readU8();
      if (echo) {
        echo->writeU8(b);
        echo->flush();
      }
    }
  } catch (const rdr::EndOfStream&) {
  }
}

struct PingReader : io::MsgIpc::Reader {
  bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc& from) override {
    plat::String text;
    body.readString(text);
    rdr::OutStreamV4& out = from.writeMsg("pong");
    out.writeString(text.str());
    out.endMsg(true);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // The identity the parent test uses, so that both meet in the same
  // private directory.
  if (const char* comp = getenv("TQ_LAUNCH_CHILD_PATHCOMP"))
    os::AppInfo::set("app", "co", comp, nullptr, nullptr);
  std::string mode = argv[1];
  char** rest = argv + 2;
  try {
    os::LaunchedProcessPipe::Args args;
    io::IoPtr io = os::LaunchedProcessPipe::connectToParent(args, rest, 0);
    rdr::OutStream* out = io->getOutStream();
    if (mode == "report") {
      std::string line = "pid=" + std::to_string(getpid()) + " ruid=" + std::to_string(getuid()) +
                         " euid=" + std::to_string(geteuid()) +
                         " same01=" + std::to_string(sameFile(0, 1)) + " pipe=" + args.pipeName;
      int ld = 0;
      for (char** e = environ; *e; e++) ld += strncmp(*e, "LD_", 3) == 0;
      const char* path = getenv("PATH");
      line += " ld=" + std::to_string(ld) + " path=" + (path ? path : "") + " args=";
      for (char** a = rest; *a; a++) line += std::string(a == rest ? "" : ",") + *a;
      line += "\n";
      out->writeBytes(line.data(), int(line.size()));
      out->flush();
      drain(*io->getInStream(), nullptr);
    } else if (mode == "ping") {
      io::MsgIpc channel(nullptr, "LaunchChild", true);
      PingReader reader;
      channel.addReader("ping", &reader);
      channel.accept(io.release());
      channel.readAll();
    } else if (mode == "echo") {
      drain(*io->getInStream(), out);
    } else {
      return 2;
    }
  } catch (const plat::Exception& e) {
    fprintf(stderr, "launch child: %s\n", e.str());
    return 1;
  }
  return 0;
}
