/*
 * Tests the crypto big-number stream forms: a fixed-length read fed in pieces through a pipe
 * stream, variable-length reads and the counts they refuse, the exact bytes each write form
 * produces, and a write of both forms read back. Mpi owns one mbedtls_mpi per value. written
 * captures what a writer puts into a memory stream, and bytes builds the expected byte strings
 * from small integers.
 */
#include "tqcore/base/crypto/BigNum.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testsupport/Expect.h"
#include "tqcore/base/rdr/ByteReader.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemIoStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

using testsupport::thrownText;

// An mbedtls_mpi that frees itself.
struct Mpi {
  // Starts at zero, the state that bigNumReadF and bigNumReadV require of their target.
  Mpi() { mbedtls_mpi_init(&n); }
  explicit Mpi(int value) : Mpi() { mbedtls_mpi_lset(&n, value); }
  ~Mpi() { mbedtls_mpi_free(&n); }
  Mpi(const Mpi&) = delete;
  Mpi& operator=(const Mpi&) = delete;

  // Hex digits of n, for comparing values as strings. For example, 0x10002 gives "010002". The
  // 1100-character buffer leaves room for numbers of a few hundred bytes.
  std::string hex() const {
    char buf[1100];
    size_t len = 0;
    mbedtls_mpi_write_string(&n, 16, buf, sizeof(buf), &len);
    return buf;
  }
  mbedtls_mpi n;
};

// Returns the whole output of write, so a test can compare it byte for byte with a bytes() string.
std::string written(void (*write)(rdr::MemOutStream&)) {
  rdr::MemOutStream out;
  write(out);
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// Each value becomes one char, so 0 and 0xAA go in as single bytes.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values)
    s += static_cast<char>(v);
  return s;
}

}  // namespace

TEST(crypto_BigNum, FixedFormArrivingInPiecesCompletesOnTheLastOne) {
  std::vector<uint8_t> data(256);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 7 + 1);
  Mpi expected;
  ASSERT_EQ(0, mbedtls_mpi_read_binary(&expected.n, data.data(), data.size()));

  rdr::MemIoStream pipe;
  rdr::ByteReader reader;
  Mpi num;
  // 100 + 100 + 56 = 256 bytes. Only the last piece completes the field; until then num must stay
  // zero while reader keeps the progress.
  const int pieces[] = {100, 100, 56};
  const bool results[] = {false, false, true};
  int at = 0;
  for (int i = 0; i < 3; ++i) {
    pipe.writeBytes(data.data() + at, pieces[i]);
    pipe.flush();
    at += pieces[i];
    EXPECT_EQ(results[i], crypto::bigNumReadF(pipe, num.n, 256, reader)) << "piece " << i;
    if (!results[i]) {
      EXPECT_EQ(0, mbedtls_mpi_cmp_int(&num.n, 0)) << "number set early";
    }
  }
  EXPECT_EQ(expected.hex(), num.hex());
  // A non-zero num returns true at once, without reading.
  EXPECT_TRUE(crypto::bigNumReadF(pipe, num.n, 256, reader));  // complete stays complete
}

TEST(crypto_BigNum, VariableFormReadsAndRefusesBadCounts) {
  {
    // The count is 00 03, then come the three number bytes 01 00 02. The trailing 0xAA must still
    // be unread afterwards.
    const std::string data = bytes({0, 3, 1, 0, 2, 0xAA});
    rdr::MemInStream in(data.data(), 6);
    rdr::ByteReader reader;
    Mpi num;
    EXPECT_TRUE(crypto::bigNumReadV(in, num.n, reader, 3));
    EXPECT_EQ("010002", num.hex());
    EXPECT_EQ(0xAA, in.readU8());
  }
  // Counts 0 and 2 give a zero number, which is refused as invalid bytes. Count 5 exceeds maxLen 4
  // and is refused after the two count bytes are read.
  struct Case {
    std::string data;
    int maxLen;
    const char* error;
  } cases[] = {
      {bytes({0, 0, 9}), 4, "bigNumReadF invalid bytes"},
      {bytes({0, 2, 0, 0}), 4, "bigNumReadF invalid bytes"},
      {bytes({0, 5, 1, 2, 3, 4, 5}), 4, "bigNumReadV overflow"},
  };
  for (const Case& c : cases) {
    rdr::MemInStream in(c.data.data(), static_cast<int>(c.data.size()));
    rdr::ByteReader reader;
    Mpi num;
    EXPECT_EQ(c.error, thrownText<crypto::BigNumOverflow>(
                           [&] { crypto::bigNumReadV(in, num.n, reader, c.maxLen); }));
    EXPECT_EQ(0, mbedtls_mpi_cmp_int(&num.n, 0));
    // Every failure leaves the reader unbound and num zero, so the same pair can start over.
    EXPECT_FALSE(reader.isBound());
    if (std::string(c.error) == "bigNumReadV overflow") {
      EXPECT_EQ(2, in.pos()) << "number bytes read";
    }
  }
  // The count is 4 but only one number byte follows, so the memory stream runs out and throws
  // rdr::EndOfStream rather than returning false.
  const std::string shortData = bytes({0, 4, 1});
  rdr::MemInStream shortIn(shortData.data(), 3);
  rdr::ByteReader reader;
  Mpi num;
  EXPECT_THROW(crypto::bigNumReadV(shortIn, num.n, reader, 4), rdr::EndOfStream);
}

TEST(crypto_BigNum, WriteFormsFollowTheirLengths) {
  EXPECT_EQ(bytes({0, 0, 0, 1}), written([](rdr::MemOutStream& out) {
              Mpi one(1);
              crypto::bigNumWriteF(out, one.n, 4);
            }));
  EXPECT_EQ(bytes({0, 1, 1}), written([](rdr::MemOutStream& out) {
              Mpi one(1);
              crypto::bigNumWriteV(out, one.n, 4, 0);
            }));
  EXPECT_EQ(bytes({0, 3, 0, 0, 1}), written([](rdr::MemOutStream& out) {
              Mpi one(1);
              crypto::bigNumWriteV(out, one.n, 4, 3);
            }));

  // 0x10000 takes three bytes. bigNumWriteF with length 2 writes nothing, while bigNumWriteV
  // writes its count 00 02 before the overflow, and that count is what out holds afterwards.
  Mpi big(0x10000);  // three bytes
  rdr::MemOutStream out;
  EXPECT_EQ("bigNumWriteF overflow",
            thrownText<crypto::BigNumOverflow>([&] { crypto::bigNumWriteF(out, big.n, 2); }));
  EXPECT_EQ(0, out.length());
  EXPECT_EQ("bigNumWriteF overflow",
            thrownText<crypto::BigNumOverflow>([&] { crypto::bigNumWriteV(out, big.n, 2, 0); }));
  EXPECT_EQ(bytes({0, 2}),
            std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length())));
}

// An 11-byte value goes out padded to 20 bytes in fixed form and with count 11 in variable form.
// Reading both back from one stream with one reader must give the value twice.
TEST(crypto_BigNum, WrittenFormsReadBack) {
  Mpi value;
  ASSERT_EQ(0, mbedtls_mpi_read_string(&value.n, 16, "C0FFEE0123456789ABCDEF"));
  rdr::MemOutStream out;
  crypto::bigNumWriteF(out, value.n, 20);
  crypto::bigNumWriteV(out, value.n, 64, 0);
  rdr::MemInStream in(out.data(), out.length());
  rdr::ByteReader reader;
  Mpi f, v;
  ASSERT_TRUE(crypto::bigNumReadF(in, f.n, 20, reader));
  ASSERT_TRUE(crypto::bigNumReadV(in, v.n, reader, 64));
  EXPECT_EQ(value.hex(), f.hex());
  EXPECT_EQ(value.hex(), v.hex());
}
