/*
 * Checks the random stream against mbedTLS's HMAC_DRBG for a fixed seed, including how blocks are
 * split between streams and how leftover bytes are dropped before a larger integer. Other tests
 * cover the refusal of items larger than a block, the lock (nesting on one thread, blocking across
 * threads) and unique output under concurrent draws. mbedTlsRandom is checked both with and
 * without a source stream. The friend class RandomStreamTest reaches the private seeding hook.
 */
#include "tqcore/base/crypto/RandomStream.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mbedtls/hmac_drbg.h>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "tqcore/base/plat/Exception.h"

namespace crypto {

// The generator's test hook: a fixed seed in place of the kernel's bytes.
class RandomStreamTest {
public:
  // Goes through the friend declaration to restart the generator from s.
  static void seed(const uint8_t s[32]) { RandomStream::seedForTesting(s); }
};

}  // namespace crypto

namespace {

std::string bytes(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

// A stream of the given bytes, then end of stream.
class FixedStream : public rdr::InStream {
public:
  explicit FixedStream(const std::string& data) : data_(data), done_(false) {}
  int pos() override { return 0; }

protected:
  // The first overrun exposes all the bytes at once; any later call throws EndOfStream.
  bool overrun(int) override {
    if (done_)
      throw rdr::EndOfStream("End of test stream");
    done_ = true;
    ptr = reinterpret_cast<const uint8_t*>(data_.data());
    end = ptr + data_.size();
    return true;
  }

private:
  std::string data_;
  bool done_;
};

}  // namespace

TEST(crypto_RandomStream, MatchesMbedTlsHmacDrbgForAFixedSeed) {
  uint8_t seed[32];
  for (int i = 0; i < 32; ++i)
    seed[i] = static_cast<uint8_t>(i * 3 + 7);
  crypto::RandomStreamTest::seed(seed);

  mbedtls_hmac_drbg_context drbg;
  mbedtls_hmac_drbg_init(&drbg);
  ASSERT_EQ(0, mbedtls_hmac_drbg_seed_buf(&drbg, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256),
                                          seed, sizeof(seed)));
  std::string expected;
  // Seven 16-byte outputs (112 bytes) form the reference sequence for the same seed.
  for (int block = 0; block < 7; ++block) {
    uint8_t out[16];
    ASSERT_EQ(0, mbedtls_hmac_drbg_random(&drbg, out, sizeof(out)));
    expected += bytes(out, sizeof(out));
  }
  mbedtls_hmac_drbg_free(&drbg);

  std::string got;
  {
    crypto::RandomStream rs;
    uint8_t buf[40];
    // 40 + 8 = 48 bytes use up exactly blocks 1 to 3. ptr then sits at end, so no fourth block is
    // drawn before the stream is destroyed.
    const uint8_t* p = rs.readBytes(buf, 40);  // crosses three blocks
    got += bytes(p, 40);
    for (int i = 0; i < 8; ++i)  // the rest of block three
      got += static_cast<char>(rs.readU8());
  }
  {
    crypto::RandomStream rs;  // a new stream starts a new block
    uint8_t buf[32];
    // These are blocks 4 and 5, which gives expected bytes 48 to 80.
    got += bytes(rs.readBytes(buf, 32), 32);
  }
  EXPECT_EQ(expected.substr(0, 80), got);

  // An integer that does not fit in what is left of a block is the start of
  // the next block: the 2 bytes left over are discarded.
  crypto::RandomStream rs;
  uint8_t buf[14];
  // The constructor drew block 6 (bytes 80 to 96); after 14 bytes, 2 are left.
  EXPECT_EQ(expected.substr(80, 14), bytes(rs.readBytes(buf, 14), 14));
  uint32_t n = rs.readU32();
  // A 32-bit read needs 4 bytes but only 2 remain, so it takes the first 4 bytes of block 7 (96 to
  // 100), in big-endian order.
  EXPECT_EQ(expected.substr(96, 4), std::string({char(n >> 24), char(n >> 16), char(n >> 8), char(n)}));
}

TEST(crypto_RandomStream, ItemsLargerThanABlockAreRefusedButLongReadsWork) {
  crypto::RandomStream rs;
  int n = 32;
  try {
    // A 32-byte item is larger than one 16-byte block, so overrun refuses it.
    rs.getItems(32, &n, true);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ("item size too large", e.str());
  }
  uint8_t buf[100];
  // A 100-byte read still succeeds because it is served block by block.
  rs.readBytes(buf, sizeof(buf));
  EXPECT_EQ(0, rs.pos());
  EXPECT_FALSE(rs.atEndOfMsg());
}

TEST(crypto_RandomStream, StreamsNestOnOneThreadAndSerialiseAcrossThreads) {
  static_assert(!std::is_copy_constructible<crypto::RandomStream>::value &&
                    !std::is_copy_assignable<crypto::RandomStream>::value,
                "a copied stream would release the generator's lock twice");
  {
    crypto::RandomStream a;
    crypto::RandomStream b;
    // The mutex is recursive, so b can lock on the same thread; each constructor drew its own
    // block, so the two values differ.
    EXPECT_NE(a.readU32(), b.readU32());
  }

  std::atomic<bool> otherGotIt(false);
  std::thread other;
  {
    crypto::RandomStream held;
    other = std::thread([&] {
      crypto::RandomStream rs;
      otherGotIt = true;
    });
    // The second thread should still be blocked in its constructor while held exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherGotIt) << "second thread built a stream while the first held one";
  }
  // Destroying held released the lock, so the thread can finish.
  other.join();
  EXPECT_TRUE(otherGotIt);
}

TEST(crypto_RandomStream, ThreadsDrawingAtOnceGetDistinctBytes) {
  const int kThreads = 4, kDraws = 200;
  std::vector<std::vector<std::string>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&results, t] {
      for (int i = 0; i < kDraws; ++i) {
        crypto::RandomStream rs;
        uint8_t buf[16];
        results[t].push_back(bytes(rs.readBytes(buf, 16), 16));
      }
    });
  }
  for (std::thread& th : threads)
    th.join();
  std::set<std::string> all;
  for (const auto& r : results)
    all.insert(r.begin(), r.end());
  // Each of the 800 draws must be unique across all threads.
  EXPECT_EQ(static_cast<size_t>(kThreads * kDraws), all.size());
}

TEST(crypto_MbedTlsRandom, SourceBytesComeFirstThenGeneratorBytes) {
  uint8_t seed[32] = {1};
  // Seeding fixes the generator's state, so the bytes that follow the source can be predicted.
  crypto::RandomStreamTest::seed(seed);
  FixedStream source("0123456789");
  unsigned char out[32];
  ASSERT_EQ(0, crypto::mbedTlsRandom(&source, out, sizeof(out)));
  // The source's 10 bytes fill the start; the other 22 bytes come from a RandomStream.
  EXPECT_EQ("0123456789", bytes(out, 10));

  crypto::RandomStreamTest::seed(seed);
  crypto::RandomStream rs;
  uint8_t buf[22];
  // Reseeding with the same seed makes a new stream produce the same 22 bytes that filled
  // out[10..32].
  EXPECT_EQ(bytes(rs.readBytes(buf, 22), 22), bytes(out + 10, 22));
}

TEST(crypto_MbedTlsRandom, WithoutSourceFillsFromTheGenerator) {
  unsigned char a[100] = {}, b[100] = {};
  ASSERT_EQ(0, crypto::mbedTlsRandom(nullptr, a, sizeof(a)));
  ASSERT_EQ(0, crypto::mbedTlsRandom(nullptr, b, sizeof(b)));
  // Two calls without a source must not repeat output.
  EXPECT_NE(bytes(a, 100), bytes(b, 100));
}
