/*
 * Tests rdr::FdOutStream over Unix socket pairs: the buffer growing up to its maximum while the
 * peer is full, time-outs on blocking flushes, half-close only when nothing is pending, and write
 * errors thrown or logged. It also checks that an owned descriptor is closed and that framed
 * messages reach a reader intact. A Recorder callback counts the write attempts, the blocked ones,
 * and the shutdowns.
 */
#include "tqcore/base/rdr/FdOutStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tqcore/base/rdr/FdInStream.h"
#include "tqcore/base/rdr/InStreamV4.h"
#include "tqcore/base/rdr/OutStreamV4.h"

namespace {

struct SocketPair {
  int sv[2];
  SocketPair() {
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sv));
  }
  ~SocketPair() {
    for (int fd : sv)
      if (fd >= 0) close(fd);
  }
  // Fills the socket's send path until it would block.
  void fill() {
    char junk[4096] = {};
    // The loop stops when write fails, and the assertion requires that failure to be EAGAIN.
    while (write(sv[0], junk, sizeof junk) > 0) {
    }
    ASSERT_EQ(EAGAIN, errno);
  }
  std::string drain() {
    std::string s;
    char b[65536];
    ssize_t n;
    while ((n = read(sv[1], b, sizeof b)) > 0) s.append(b, size_t(n));
    return s;
  }
};

struct Recorder : rdr::FdOutStream::Callback {
  int attempts = 0, blocked = 0, shutdowns = 0;
  void outputBlocked(rdr::FdOutStream*, bool b) override {
    attempts++;
    blocked += b;
  }
  void shutdownWrite(rdr::FdOutStream*) override { shutdowns++; }
};

TEST(FdOutStream, PeerThatNeverReadsMakesTheBufferGrowWithoutBlocking) {
  SocketPair p;
  p.fill();
  Recorder rec;
  // The maximum is 65536. The buffer grows from 32768 after the first 20000 bytes to 65536 after
  // 60000 bytes, leaving 65536 - 60000 = 5536 free.
  rdr::FdOutStream out(p.sv[0], 65536);
  out.setCallback(&rec);
  out.setNonBlocking(true);
  std::string chunk(20000, 'z');
  out.writeBytes(chunk.data(), 20000);
  EXPECT_EQ(32768, out.bufferSize());
  out.writeBytes(chunk.data(), 20000);
  out.writeBytes(chunk.data(), 20000);
  EXPECT_EQ(65536, out.bufferSize());
  EXPECT_EQ(60000, out.bufferedBytes());
  EXPECT_EQ(5536, out.spaceAvailable());
  EXPECT_GT(rec.blocked, 0);
  // Every write attempt found the full socket and wrote nothing.
  EXPECT_EQ(rec.attempts, rec.blocked);
  EXPECT_FALSE(out.writeBuffered(false));
  try {
    // A single item of 65537 bytes can never fit a buffer capped at 65536.
    out.overrun(65537, 1);
    FAIL() << "item larger than the maximum";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("BufferedOutStream overrun: buffer size exceeded", e.str());
  }
  // Once the peer reads, everything arrives in order.
  std::string got;
  while (!out.writeBuffered(false)) got += p.drain();
  got += p.drain();
  // got starts with the zero bytes of fill, so only its last 60000 bytes are compared.
  EXPECT_EQ(std::string(60000, 'z'), got.substr(got.size() - 60000));
}

TEST(FdOutStream, BlockingWriteTimesOut) {
  SocketPair p;
  p.fill();
  rdr::FdOutStream out(p.sv[0], 16384);
  out.setTimeout(100);
  std::string chunk(16384, 'q');
  // The 16384-byte chunk fills the capped buffer, so the flush has to wait on the full socket for
  // the 100 ms time-out.
  out.writeBytes(chunk.data(), int(chunk.size()));
  try {
    out.flush();
    FAIL() << "flush to a full socket";
  } catch (const plat::TimedOut& e) {
    EXPECT_STREQ("Timed out", e.str());
  }
}

TEST(FdOutStream, ShutdownHalfClosesOnlyWhenNothingIsPending) {
  SocketPair p;
  Recorder rec;
  {
    rdr::FdOutStream out(p.sv[0]);
    out.setCallback(&rec);
    out.setNonBlocking(true);
    out.writeU32(0x01020304);
    // The 4 bytes of writeU32 are still buffered, so this only tells the callback.
    EXPECT_TRUE(out.shutdown());
    EXPECT_EQ(1, rec.shutdowns);
    char b[8];
    // Nothing was sent yet, so the non-blocking read fails instead of seeing end of stream.
    EXPECT_EQ(-1, read(p.sv[1], b, sizeof b)) << "pending data: no half-close yet";
    EXPECT_TRUE(out.writeBuffered(false));
    EXPECT_TRUE(out.shutdown());
    EXPECT_EQ(4, read(p.sv[1], b, sizeof b));
    // After the second shutdown the reader gets the 4 bytes and then 0, the half-close.
    EXPECT_EQ(0, read(p.sv[1], b, sizeof b)) << "half-closed";
  }
  EXPECT_NE(-1, fcntl(p.sv[0], F_GETFD)) << "not owned: left open";
}

TEST(FdOutStream, ErrorsAreLoggedWhenNotThrownAndTheOwnedFdIsClosed) {
  // With SIGPIPE ignored, a write to the closed peer fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  SocketPair p;
  close(p.sv[1]);
  p.sv[1] = -1;
  int fd = p.sv[0];
  // The stream now owns fd, so the SocketPair must not close it too.
  p.sv[0] = -1;
  {
    rdr::FdOutStream out(fd);
    out.setOwnsFd(true);
    out.writeU8(1);
    try {
      out.flush();
      FAIL() << "write to a closed peer";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(EPIPE, e.errorNumber());
      EXPECT_EQ(0, strncmp(e.str(), "write: ", 7)) << e.str();
    }
    out.setThrowErrors(false);
    out.setNonBlocking(true);
    // Errors are no longer thrown, and the non-blocking write returns false after logging.
    EXPECT_FALSE(out.writeBuffered(false)) << "logged, taken as would-block";
  }
  EXPECT_EQ(-1, fcntl(fd, F_GETFD));
}

// Frames are cut straight into the descriptor stream's buffer while it
// grows and drains; a reader on the other end gets the messages back whole.
TEST(FdOutStream, FramedMessagesThroughASocket) {
  int sv[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
  std::string bodies[] = {"", "short", std::string(100000, 'm'), std::string(32766, 'e')};
  for (std::string& b : bodies)
    for (size_t i = 0; i < b.size(); i++) b[i] = char('a' + (i * 7) % 26);
  std::thread writer([&] {
    rdr::FdOutStream raw(sv[0]);
    raw.setOwnsFd(true);
    rdr::OutStreamV4 out(&raw);
    for (const std::string& b : bodies) {
      out.startMsg();
      out.writeU32(uint32_t(b.size()));
      out.writeBytes(b.data(), int(b.size()));
      out.endMsg();
    }
  });
  rdr::FdInStreamOwn raw(sv[1]);
  rdr::InStreamV4 in(&raw);
  for (const std::string& b : bodies) {
    in.startMsg();
    uint32_t len = in.readU32();
    std::string got(len, '\0');
    const uint8_t* p = in.readBytes(&got[0], int(len));
    EXPECT_EQ(b, std::string(reinterpret_cast<const char*>(p), len));
    in.endMsg();
  }
  // The writer's stream owns sv[0] and closes it, so the reader sees end of stream after the last
  // message.
  EXPECT_THROW(in.startMsg(), rdr::EndOfStream);
  writer.join();
}

}  // namespace
