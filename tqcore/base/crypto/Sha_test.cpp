#include "tqcore/base/crypto/Sha.h"

#include <gtest/gtest.h>
#include <string>

#include "tqcore/base/crypto/Hmac.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/plat/Hex.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

std::string hex(const void* p, int n) {
  return plat::binToHex(static_cast<const unsigned char*>(p), n).get();
}

std::string digest(int bits, const std::string& text, bool allowSha1 = false) {
  plat::MBuf<unsigned char> out;
  crypto::shaDigest(bits, static_cast<int>(text.size()), text.data(), out, allowSha1);
  return hex(out.data(), out.length());
}

// Hands out its bytes in pieces of at most `piece`, then ends.
class PieceStream : public rdr::InStream {
public:
  PieceStream(const std::string& data, int piece) : data_(data), piece_(piece), at_(0) {
    setRewindable(false);
  }
  int pos() override { return at_; }

protected:
  bool overrun(int) override {
    if (at_ >= static_cast<int>(data_.size()))
      throw rdr::EndOfStream("End of test stream");
    int n = std::min(piece_, static_cast<int>(data_.size()) - at_);
    ptr = reinterpret_cast<const uint8_t*>(data_.data()) + at_;
    end = ptr + n;
    at_ += n;
    return true;
  }

private:
  std::string data_;
  int piece_;
  int at_;
};

}  // namespace

TEST(crypto_Sha, DigestsMatchFips180Vectors) {
  const std::string abc = "abc";
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  struct Case {
    int bits;
    const std::string& text;
    const char* expected;
  } cases[] = {
      {160, abc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {224, abc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
      {256, abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {384, abc,
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
       "8086072ba1e7cc2358baeca134c825a7"},
      {512, abc,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {256, twoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, digest(c.bits, c.text, true)) << c.bits << " bits of " << c.text;
}

TEST(crypto_Sha, Sha1AndOddSizesNeedTheLegacyFlagOrAbort) {
  EXPECT_DEATH(crypto::Sha(160), "Assertion '\\(digestBits == 160 && allowSha1ForLegacyCode\\) "
                                 "\\|\\| digestBits == 224");
  EXPECT_DEATH(crypto::Sha(128, true), "Assertion");
}

TEST(crypto_Sha, FinishWritesOnlyTheDigestAndResetStartsOver) {
  crypto::Sha sha(384);
  sha.update(3, "abc");
  unsigned char buf[64];
  memset(buf, 0xEE, sizeof(buf));
  sha.finish(buf, sizeof(buf));
  for (int i = 48; i < 64; ++i)
    EXPECT_EQ(0xEE, buf[i]) << i;
  unsigned char again[48];
  sha.reset();
  sha.update(1, "a");
  sha.update(2, "bc");
  sha.finish(again, sizeof(again));
  EXPECT_EQ(0, memcmp(buf, again, 48));
  EXPECT_DEATH(sha.finish(again, 47), "Assertion 'bufSize >= digestBits/8' failed");
}

TEST(crypto_Sha, StreamDigestTakesEverythingTheStreamHolds) {
  std::string data(10000, 'x');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  PieceStream pieces(data, 5000);
  plat::MBuf<unsigned char> out(true);
  crypto::shaDigestStream(out, 256, pieces);
  EXPECT_FALSE(out.isSecure());
  EXPECT_EQ(digest(256, data), hex(out.data(), out.length()));

  PieceStream empty("", 1);
  crypto::shaDigestStream(out, 256, empty);
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
            hex(out.data(), out.length()));
}

TEST(crypto_Sha, SavedStateContinuesInAnotherObject) {
  const std::string first(100, 'p'), second = "and the rest of the message";
  for (int bits : {160, 224, 256, 384, 512}) {
    crypto::Sha sha(bits, true);
    sha.update(static_cast<int>(first.size()), first.data());
    rdr::MemOutStream saved;
    sha.writeState(saved);

    crypto::Sha resumed(bits, true);
    rdr::MemInStream in(saved.data(), saved.length());
    resumed.readState(in);
    EXPECT_EQ(0, in.nUnread()) << bits;
    resumed.update(static_cast<int>(second.size()), second.data());
    unsigned char out[64];
    resumed.finish(out, sizeof(out));
    EXPECT_EQ(digest(bits, first + second, true), hex(out, bits / 8)) << bits;
  }

  crypto::Sha sha256(256);
  rdr::MemOutStream saved;
  sha256.writeState(saved);
  crypto::Sha sha224(224);
  rdr::MemInStream in(saved.data(), saved.length());
  EXPECT_THROW(sha224.readState(in), plat::Exception);
  unsigned char out[28];
  sha224.finish(out, sizeof(out));  // left as it was: the digest of nothing
  EXPECT_EQ(digest(224, ""), hex(out, 28));
}
