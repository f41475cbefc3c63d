#include "tqcore/base/crypto/BigNum.h"

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/rdr/ByteReader.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace crypto {

namespace {

bool isZero(const mbedtls_mpi& num) {
  return mbedtls_mpi_cmp_int(&num, 0) == 0;
}

// Loads the bytes of the bound field into num once they are all there.
bool finishRead(rdr::InStream& in, mbedtls_mpi& num, rdr::ByteReader& reader) {
  int len = 0;
  const uint8_t* bytes = reader.read(false, &len);
  if (!bytes)
    return false;
  int rc = mbedtls_mpi_read_binary(&num, bytes, static_cast<size_t>(len));
  in.setCheckpoint();
  reader.reset();
  if (rc != 0 || isZero(num)) {
    mbedtls_mpi_lset(&num, 0);
    throw BigNumOverflow("bigNumReadF invalid bytes");
  }
  return true;
}

}  // namespace

bool bigNumReadF(rdr::InStream& in, mbedtls_mpi& num, int len, rdr::ByteReader& reader) {
  if (!isZero(num))
    return true;
  reader.init(&in, len);
  return finishRead(in, num, reader);
}

bool bigNumReadV(rdr::InStream& in, mbedtls_mpi& num, rdr::ByteReader& reader, int maxLen) {
  if (!isZero(num))
    return true;
  if (!reader.isBound()) {
    int len = in.readU16();
    if (len > maxLen)
      throw BigNumOverflow("bigNumReadV overflow");
    reader.init(&in, len);
  }
  return finishRead(in, num, reader);
}

void bigNumWriteF(rdr::OutStream& out, const mbedtls_mpi& num, int len) {
  if (len < 0)
    len = 0;
  // Key numbers may be secret: the staging buffer is secure, so it is wiped
  // however this ends. One spare byte keeps the block non-null at len 0.
  plat::MBuf<unsigned char> buf(true);
  buf.resize(len + 1);
  if (mbedtls_mpi_write_binary(&num, buf.data(), static_cast<size_t>(len)) != 0)
    throw BigNumOverflow("bigNumWriteF overflow");
  out.writeBytes(buf.data(), len);
}

void bigNumWriteV(rdr::OutStream& out, const mbedtls_mpi& num, int maxLen, int minLen) {
  int len = static_cast<int>(mbedtls_mpi_size(&num));
  if (len > maxLen)
    len = maxLen;
  if (len < minLen)
    len = minLen;
  out.writeU16(static_cast<uint16_t>(len));
  bigNumWriteF(out, num, len);
}

}  // namespace crypto
