/*
 * Tests rdr::FdInStream over pipes and Unix socket pairs opened with O_NONBLOCK: time-outs on
 * silent sources, the owner's expired-timer flag, end of stream after the writer closes, closing
 * an owned descriptor after a move, and framed messages that arrive in pieces on a non-blocking
 * socket. Each case drives the stream only through its public reads and checks the exception type
 * and text.
 */
#include "tqcore/base/rdr/FdInStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tqcore/base/rdr/FdOutStream.h"
#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

struct Pipe {
  int fds[2];
  Pipe() {
    // O_NONBLOCK matters here: the stream waits with its time-out only after a read reports
    // EAGAIN.
    EXPECT_EQ(0, pipe2(fds, O_CLOEXEC | O_NONBLOCK));
  }
  ~Pipe() {
    closeWriter();
    if (fds[0] >= 0) close(fds[0]);
  }
  // Marking the end -1 keeps the destructor from closing it a second time.
  void closeWriter() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  void write(const std::string& s) { ASSERT_EQ(ssize_t(s.size()), ::write(fds[1], s.data(), s.size())); }
};

long msSince(std::chrono::steady_clock::time_point t0) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - t0).count());
}

TEST(FdInStream, BlockingReadTimesOutOnASilentPipe) {
  Pipe p;
  rdr::FdInStream in(p.fds[0]);
  in.setTimeout(100);
  auto t0 = std::chrono::steady_clock::now();
  try {
    in.readU8();
    FAIL() << "read from a silent pipe";
  } catch (const plat::TimedOut& e) {
    EXPECT_STREQ("Timed out", e.str());
  }
  long ms = msSince(t0);
  // The read waited about its 100 ms time-out: at least 95 ms, and well under 2 s.
  EXPECT_GE(ms, 95);
  EXPECT_LT(ms, 2000);

  // Non-blocking: nothing there now, at once (not after the minute-long
  // time-out).
  in.setTimeout(60000);
  in.setNonBlocking(true);
  t0 = std::chrono::steady_clock::now();
  // In non-blocking mode an empty pipe gives false at once, without the 60 s wait.
  EXPECT_FALSE(in.check(false, 1));
  EXPECT_LT(msSince(t0), 5000);

  // A byte is waiting, but the flag makes the next read throw before it reads anything.
  in.setTimedOut(true);
  p.write("x");
  EXPECT_THROW(in.readU8(), plat::TimedOut) << "the owner's timer expired";
}

TEST(FdInStream, RestArrivesAfterTheWriterClosesThenEndOfStream) {
  Pipe p;
  // The 8-byte buffer is smaller than the 12-byte text, so the stream must refill more than once.
  rdr::FdInStream in(p.fds[0], 8);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    p.write("hello, ");
    p.write("world");
    p.closeWriter();
  });
  std::string got;
  try {
    // This loop ends only through rdr::EndOfStream, after the writer has closed its end.
    for (;;) got += char(in.readU8());
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ("End of IO stream", e.str());
  }
  writer.join();
  EXPECT_EQ("hello, world", got);
  EXPECT_EQ(12, in.pos());
}

TEST(FdInStream, OwnedDescriptorIsClosedAndMoveHandsItOver) {
  int fds[2];
  ASSERT_EQ(0, pipe2(fds, O_CLOEXEC));
  {
    rdr::FdInStreamOwn own(fds[0]);
    // The move also hands over ownership, so the descriptor stays open while moved exists.
    rdr::FdInStream moved(std::move(own));
    EXPECT_EQ(-1, own.getFd());
    EXPECT_EQ(fds[0], moved.getFd());
    EXPECT_NE(-1, fcntl(fds[0], F_GETFD));
  }
  EXPECT_EQ(-1, fcntl(fds[0], F_GETFD)) << "closed with the stream that owned it";
  close(fds[1]);
}

// Framed messages over a non-blocking socket pair, the bytes arriving a few
// hundred at a time: every retry resumes from the message start. The whole
// message must fit the buffer, since a retry needs all of it; a buffer too
// small for the unit fails loudly instead of waiting for ever.
TEST(FdInStream, FramedMessagesOverANonBlockingSocket) {
  rdr::MemOutStream wire;
  rdr::OutStreamV4 framer(&wire);
  std::string body(50000, '\0');
  // Each byte is 1 + (i*31+7) % 255, which lies in 1..255 and is never zero, so c_str covers the
  // whole body.
  for (size_t i = 0; i < body.size(); i++) body[i] = char(1 + (i * 31 + 7) % 255);  // a C string
  framer.startMsg();
  framer.writeString(body.c_str());
  framer.endMsg();

  // A 65536-byte buffer holds the whole 50000-byte message. A 1024-byte buffer does not, so a
  // retry from the message start cannot succeed.
  for (int bufSize : {65536, 1024}) {
    SCOPED_TRACE(bufSize);
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sv));
    rdr::FdInStreamOwn raw(sv[1], bufSize);
    raw.setNonBlocking(true);
    rdr::InStreamV4 in(&raw);
    size_t sent = 0;
    int blocks = 0;
    plat::String got;
    try {
      for (;;) {
        try {
          if (in.startMsg(false)) {
            in.readString(got, 100000);
            in.endMsg();
            break;
          }
        } catch (rdr::BlockException&) {
          blocks++;
        }
        ASSERT_LT(sent, size_t(wire.length())) << "message not complete after all bytes";
        // The bytes go out 997 at a time, so about 51 writes are needed and most attempts before
        // the last one block.
        size_t n = std::min<size_t>(997, size_t(wire.length()) - sent);
        ASSERT_EQ(ssize_t(n), write(sv[0], wire.data() + sent, n));
        sent += n;
      }
      EXPECT_EQ(65536, bufSize);
      EXPECT_GT(blocks, 10);
      EXPECT_EQ(body, got.str());
    } catch (const plat::Exception& e) {
      // Only the small buffer gets here, and it fails with the overrun error instead of retrying
      // for ever.
      EXPECT_EQ(1024, bufSize);
      EXPECT_STREQ("InStream overrun: buffer size exceeded", e.str());
    }
    close(sv[0]);
  }
}

}  // namespace
