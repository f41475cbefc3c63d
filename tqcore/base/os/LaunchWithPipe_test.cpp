// The pipe launch with a real child (the launch child program), and the
// child side's reading of the launcher's arguments.
#include "tqcore/base/os/LaunchWithPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/MsgIpc.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "testsupport/LaunchTest.h"
#include "testsupport/TempDir.h"

namespace {

using testsupport::childLoop;
using testsupport::PipeReceiver;
using testsupport::runUntil;
using testsupport::readLine;
using testsupport::reportField;

TEST(LaunchWithPipe, ChildGetsTheSocketOnZeroAndOneAfterStartReturns) {
  childLoop();
  os::LaunchProcess::Config cfg;
  cfg.args = {TQ_LAUNCH_CHILD, "report"};
  cfg.trailingArgs = {"t1", "t2"};
  os::LaunchWithPipe launcher(cfg);
  PipeReceiver receiver;
  launcher.start(&receiver);
  // The connection is never delivered inside start; it arrives only once the loop runs the 0 ms
  // timer.
  EXPECT_EQ(receiver.calls, 0);
  ASSERT_TRUE(runUntil([&] { return receiver.calls > 0; }));
  ASSERT_TRUE(receiver.io);
  std::string line = readLine(*receiver.io.get());
  // The child reports "0" as its pipe, the argument that launch inserts before the trailing
  // arguments.
  EXPECT_EQ(reportField(line, "pipe"), "0") << line;
  EXPECT_EQ(reportField(line, "args"), "t1,t2") << line;
  EXPECT_EQ(reportField(line, "same01"), "1") << line;

  // Closing the channel ends the child, and the reaper takes it.
  pid_t pid = std::stoi(reportField(line, "pid"));
  // Dropping the only holder closes the channel. The child then ends, and kill(pid, 0) fails with
  // ESRCH once the reaper has collected it.
  receiver.io.reset();
  EXPECT_TRUE(runUntil([&] { return kill(pid, 0) < 0 && errno == ESRCH; }));
  EXPECT_EQ(receiver.calls, 1);
}

struct PongReader : io::MsgIpc::Reader {
  // The reader collects the string body of each "pong" message in arrival order.
  bool handleMessage(const char*, rdr::InStream& body, io::MsgIpc&) override {
    plat::String text;
    body.readString(text);
    pongs.push_back(text.str());
    return true;
  }
  std::vector<std::string> pongs;
};

TEST(LaunchWithPipe, NamedMessagePingGetsItsPong) {
  childLoop();
  os::LaunchProcess::Config cfg;
  cfg.args = {TQ_LAUNCH_CHILD, "ping"};
  os::LaunchWithPipe launcher(cfg);
  PipeReceiver receiver;
  launcher.start(&receiver);
  ASSERT_TRUE(runUntil([&] { return receiver.calls > 0; }));
  ASSERT_TRUE(receiver.io);

  io::MsgIpc channel(nullptr, "parent");
  PongReader reader;
  channel.addReader("pong", &reader);
  // release gives the connection to the channel, which owns it from now on.
  channel.accept(receiver.io.release());
  for (const char* text : {"first", "second"}) {
    rdr::OutStreamV4& out = channel.writeMsg("ping");
    out.writeString(text);
    out.endMsg(true);
  }
  // Both replies must come back, in the order the pings were sent.
  ASSERT_TRUE(runUntil([&] { return reader.pongs.size() == 2; }));
  EXPECT_EQ(reader.pongs, (std::vector<std::string>{"first", "second"}));
}

TEST(LaunchWithPipe, PipeArgumentAndSynchronousForms) {
  struct Case {
    bool noPipeArg;
    const char* output;
  };
  // "sh" becomes $0, so "$@" echoes the appended words. With the pipe argument this is "0 t"; with
  // noPipeArg set it is just "t".
  for (const Case& c : {Case{false, "0 t"}, Case{true, "t"}}) {
    os::LaunchProcess::Config cfg;
    cfg.args = {"/bin/sh", "-c", "echo \"$@\"", "sh"};
    cfg.trailingArgs = {"t"};
    cfg.noPipeArg = c.noPipeArg;
    os::LaunchWithPipe launcher(cfg);
    EXPECT_STREQ(launcher.runForOutput(true).str(), c.output) << c.noPipeArg;
    // Without stripping, the newline that echo writes stays.
    EXPECT_STREQ(launcher.runForOutput(false).str(), (std::string(c.output) + "\n").c_str());
  }

  testsupport::TempDir dir;
  std::string file = dir.file("input");
  os::LaunchProcess::Config cfg;
  cfg.args = {"/bin/sh", "-c", "cat > " + file};
  cfg.noPipeArg = true;
  os::LaunchWithPipe writer(cfg);
  // runWithInput returns only after the child has closed the channel, so cat has written the whole
  // file before the check.
  writer.runWithInput("some input", 10);
  EXPECT_EQ(testsupport::readFile(file), "some input");
}

TEST(LaunchWithPipe, FailuresAreThrownFromStart) {
  childLoop();
  os::LaunchProcess::Config cfg;
  cfg.args = {"/nonexistent"};
  os::LaunchWithPipe launcher(cfg);
  PipeReceiver receiver;
  try {
    launcher.start(&receiver);
    FAIL();
  } catch (const plat::SystemException& e) {
    // The launch error reaches the caller from start itself, and the loop afterwards delivers no
    // callback.
    EXPECT_EQ(e.errorNumber(), ENOENT);
  }
  childLoop().processEvents(50);
  EXPECT_EQ(receiver.calls, 0);

  cfg.args = {TQ_LAUNCH_CHILD, "echo"};
  os::LaunchWithPipe twice(cfg);
  twice.start(&receiver);
  // No loop ran between the two calls, so the first connection still waits in timerDeferredIo_ and
  // the second start trips the assertion.
  EXPECT_DEATH(twice.start(&receiver), "Assertion '!timerDeferredIo_'");
}

// Runs connectToParent over argv; "" when it succeeds, else the error.
std::string childArgsError(std::vector<const char*> words, int nExtra) {
  // argv must be null-terminated. connectToParent takes a non-const char**, hence the cast.
  words.push_back(nullptr);
  char** argv = const_cast<char**>(words.data());
  os::LaunchedProcessPipe::Args args;
  try {
    os::LaunchedProcessPipe::connectToParent(args, argv, nExtra);
    return "";
  } catch (const plat::Exception& e) {
    return e.str();
  }
}

TEST(LaunchedProcessPipe, BadArguments) {
  loc::LocaleSetter english("en");
  struct Case {
    std::vector<const char*> words;
    int nExtra;
    const char* error;
  };
  // "-hash" without a value, with an odd-length value ("abc") or with a non-hex value ("zz") gives
  // the same error. A lone "7" with nExtra 1 lacks its extra words.
  const Case cases[] = {
      {{"-hash"}, 0, "-hash argument bad or missing"},
      {{"-hash", "abc", "0"}, 0, "-hash argument bad or missing"},
      {{"-hash", "zz", "0"}, 0, "-hash argument bad or missing"},
      {{"-x"}, 0, "Bad command-line: got -x instead of pipe name"},
      {{}, 0, "Bad command-line: got <null> instead of pipe name"},
      {{"-nozombie"}, 0, "Bad command-line: got <null> instead of pipe name"},
      {{"7"}, 1, "This program is not intended to be run directly."},
  };
  for (const Case& c : cases) EXPECT_EQ(childArgsError(c.words, c.nExtra), c.error) << c.error;
}

TEST(LaunchedProcessPipe, NoZombieWritesBothIdsFirst) {
  childLoop();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  plat::UniqueFd ours(pair[0]);
  std::string name = std::to_string(pair[1]);
  // "00ff" decodes to 2 hash bytes. The pipe name is the number of this process's own socket end.
  std::vector<const char*> words = {"-hash", "00ff", "-nozombie", name.c_str(), "extra", nullptr};
  char** argv = const_cast<char**>(words.data());
  os::LaunchedProcessPipe::Args args;
  io::IoPtr io = os::LaunchedProcessPipe::connectToParent(args, argv, 1);
  // connectToParent moves argv past the words it consumed, here to "extra".
  EXPECT_STREQ(*argv, "extra");
  EXPECT_TRUE(args.noZombie);
  EXPECT_EQ(args.hash.length(), 2);
  EXPECT_EQ(args.pipeName, name);
  unsigned char ids[16];
  // With "-nozombie", the child's first 16 bytes are its pid and its parent's pid, each as 8
  // bytes.
  ASSERT_EQ(read(ours.get(), ids, sizeof(ids)), 16);
  auto id = [&](int at) {
    uint64_t v = 0;
    // The bytes are read most significant first.
    for (int i = 0; i < 8; i++) v = (v << 8) | ids[at + i];
    return int64_t(v);
  };
  EXPECT_EQ(id(0), getpid());
  EXPECT_EQ(id(8), getppid());
}

TEST(LaunchedProcessPipe, DummyTakesDescriptorZeroAsItIs) {
  childLoop();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  plat::UniqueFd ours(pair[0]), theirs(pair[1]);
  // Real stdin is saved on a descriptor of 3 or above, so it can be put back after descriptor 0
  // has been replaced and closed.
  plat::UniqueFd savedStdin(fcntl(0, F_DUPFD_CLOEXEC, 3));
  ASSERT_EQ(dup2(theirs.get(), 0), 0);
  std::vector<const char*> words = {"-dummy", "next", nullptr};
  char** argv = const_cast<char**>(words.data());
  os::LaunchedProcessPipe::Args args;
  {
    io::IoPtr io = os::LaunchedProcessPipe::connectToParent(args, argv, 0);
    EXPECT_STREQ(*argv, "next");
    ASSERT_EQ(write(ours.get(), "x", 1), 1);
    EXPECT_EQ(io->getInStream()->readU8(), 'x');
  }  // closes descriptor 0
  // The connection on descriptor 0 was closed when io left scope, and stdin is restored over it.
  dup2(savedStdin.get(), 0);
}

}  // namespace

namespace {

TEST(LaunchedProcessPipe, SecretMustHaveTheHash) {
  unsigned char secret[32];
  // Example: byte i holds i × 7, so byte 31 is 217. Flipping the low bit of that last byte makes
  // it 216, which breaks the hash.
  for (int i = 0; i < 32; i++) secret[i] = (unsigned char)(i * 7);
  plat::MBuf<unsigned char> hash;
  crypto::shaDigest(256, 32, secret, hash);
  unsigned char wrong[32];
  memcpy(wrong, secret, 32);
  wrong[31] ^= 1;
  struct Case {
    const unsigned char* bytes;
    int length;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {secret, 32, nullptr},
      {wrong, 32, "Bad hash"},
      {secret, 31, "End of in-memory input stream"},
  };
  for (const Case& c : cases) {
    rdr::MemInStream in(c.bytes, c.length);
    try {
      os::LaunchedProcessPipe::checkSecret(in, hash);
      EXPECT_EQ(c.error, nullptr);
    } catch (const plat::Exception& e) {
      ASSERT_NE(c.error, nullptr) << e.str();
      EXPECT_STREQ(e.str(), c.error);
    }
  }
  // A 31-byte expected hash must be rejected even for the correct secret.
  plat::MBuf<unsigned char> shortHash(hash.data(), 31);
  rdr::MemInStream in(secret, 32);
  EXPECT_THROW(os::LaunchedProcessPipe::checkSecret(in, shortHash), plat::Exception);
}

}  // namespace
