/*
 * Reads and writes packages: a header magic and total length, then records of name and data, each
 * prefixed by a 32-bit big-endian length, then a zero name length, the total length again and a
 * trailer magic. locate first trusts a trailer at the end of the file. Otherwise it scans the file
 * for a header magic, checks each candidate with packageAt, and leaves the file just past the
 * header. readSections parses records from that point, or from memory after eight skipped bytes.
 * PackageWriter emits its map in name order, and packageChecksum and packageSignedData follow the
 * same order.
 */
#include "libs/hosted/Package.h"

#include <cstdarg>
#include <cstring>

#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/File.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/rdr/FileInStream.h"
#include "tqcore/base/rdr/FileOutStream.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {

namespace {

const uint32_t HeaderMagic = 0x2EBEDEE0;
const uint32_t TrailerMagic = 0xF104EACE;
// Header (8 bytes), zero terminator (4), and length plus trailer magic (8) make the size of a
// package with no sections, so nothing smaller can be one.
const int MinPackage = 20;
const int MaxNameLength = 63;
const int BlockSize = 1024;
const char* const SignatureSection = "zzz.package.signature";

// Example: bytes 00 00 00 29 give 41.
uint32_t bigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads exactly n bytes at offset.
void readAt(FILE* file, int64_t offset, void* buffer, size_t n) {
  plat::fileSeek(file, offset, SEEK_SET);
  uint8_t* p = static_cast<uint8_t*>(buffer);
  for (size_t done = 0; done < n;) done += plat::fileRead(file, p + done, n - done);
}

// Whether a whole package starts at offset p; leaves the file just after
// its header when it does.
bool packageAt(FILE* file, int64_t size, int64_t p) {
  int64_t available = size - p;
  if (available < MinPackage) return false;
  uint8_t head[8];
  readAt(file, p, head, 8);
  uint32_t length = bigEndian(head + 4);
  // A length of 19 or less cannot cover the fixed 20 bytes, and one that runs past the end of the
  // file cannot fit; both are refused before the trailer read relies on the length.
  if (length <= 19 || bigEndian(head) != HeaderMagic || length > available) return false;
  uint8_t tail[8];
  readAt(file, p + length - 8, tail, 8);
  if (bigEndian(tail) != length || bigEndian(tail + 4) != TrailerMagic) return false;
  plat::fileSeek(file, p + 8, SEEK_SET);
  return true;
}

void appendU32(plat::MBuf<unsigned char>& out, uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.append(b, 4);
}

}  // namespace

PackageException::PackageException(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setTypeName("PackageException");
}

void PackageReader::locate(FILE* file) {
  PLAT_ASSERT(file);
  int64_t size = plat::fileSize(file);
  if (size < MinPackage) throw PackageException("Package is too small");
  uint8_t tail[8];
  readAt(file, size - 8, tail, 8);
  uint32_t length = bigEndian(tail);
  // Fast path: a package that ends exactly at the end of the file starts length bytes before it. A
  // length larger than the file is refused first, so that start offset is never negative.
  if (bigEndian(tail + 4) == TrailerMagic && length <= size && packageAt(file, size, size - length))
    return;
  uint8_t block[BlockSize];
  // Blocks overlap by 4 bytes so that a header magic straddling a boundary is whole in the next
  // block. A magic at offset 1022 lies past i = 1020 in the first block and is found at i = 2 in
  // the block starting at 1020. The first valid package in file order is the one returned.
  for (int64_t start = 0; start < size; start += BlockSize - 4) {
    int64_t n = size - start < BlockSize ? size - start : BlockSize;
    // Offsets before start were already tried by the previous block, and a remainder shorter than
    // the minimum package cannot hold one.
    if (n < MinPackage) break;
    readAt(file, start, block, size_t(n));
    for (int64_t i = 0; i + 4 <= n; i++) {
      if (bigEndian(block + i) != HeaderMagic) continue;
      if (packageAt(file, size, start + i)) return;
    }
  }
  throw PackageException("Malformed package file");
}

void PackageReader::readSections(rdr::InStream& in, Package& package, int64_t available,
                                 const char* endText) {
  int64_t startPos = in.pos();
  for (;;) {
    uint32_t n = in.readU32();
    // A zero name length ends the records; the trailer after it is never read.
    if (n == 0) return;
    if (n > uint32_t(MaxNameLength)) throw PackageException("Invalid Section Name");
    char name[MaxNameLength + 1];
    const uint8_t* p = in.readBytes(name, int(n));
    if (p != reinterpret_cast<uint8_t*>(name)) memcpy(name, p, n);
    name[n] = 0;
    // A NUL inside the name makes strlen shorter than n; such a name is refused because the map
    // key built from name would stop at the NUL.
    if (strlen(name) != n) throw PackageException("Invalid Section Name");
    if (package.count(name)) throw PackageException("Duplicate section (%s) found in package", name);
    uint32_t d = in.readU32();
    // A length the section buffer cannot hold is refused outright.
    if (d > 2147483647u) throw PackageException("Invalid section length (%u)", d);
    // Checked before allocating: the data length must fit in what remains after the bytes consumed
    // since startPos. Example: a file package of length 29 leaves 21 bytes after its header. Name
    // length, name and data length use 9 of them, so a data length of 32 exceeds 12 and ends with
    // endText. A negative available skips the check.
    if (available >= 0 && int64_t(d) > available - (int64_t(in.pos()) - startPos))
      throw rdr::EndOfStream(endText);
    plat::MBuf<unsigned char> data;
    data.resize(int(d));
    if (d > 0) {
      const uint8_t* bytes = in.readBytes(data.data(), int(d));
      if (bytes != data.data()) memcpy(data.data(), bytes, d);
    }
    package.emplace(name, std::move(data));
  }
}

PackageReader::PackageReader(const char* path) {
  plat::FilePtr file(path, plat::FilePtr::ModeRead);
  locate(file.get());
  int64_t available = plat::fileSize(file.get()) - plat::fileTell(file.get());
  // The stream takes the handle from file through release, so file no longer holds it when the
  // stream is used.
  rdr::FileInStream in(file.release(), true);
  readSections(in, package_, available, "End of file");
}

PackageReader::PackageReader(int length, const void* data) {
  rdr::MemInStream in(data, length);
  in.skip(8);
  readSections(in, package_, int64_t(length) - 8, "End of in-memory input stream");
}

const plat::MBuf<unsigned char>& PackageReader::getSection(const char* name) const {
  // A null name still searches with an empty key, and the throw below then names it "(null)".
  Package::const_iterator it = package_.find(name ? name : "");
  if (!name || it == package_.end()) throw PackageException("%s package does not exist", name ? name : "(null)");
  return it->second;
}

void PackageWriter::addSection(const char* packageName, const void* data, int length) {
  PLAT_ASSERT(packageName);
  const char* name = packageName;
  size_t n = strlen(name);
  if (n == 0 || n > size_t(MaxNameLength)) throw PackageException("Invalid Section Name");
  package_[name] = plat::MBuf<unsigned char>(static_cast<const unsigned char*>(data), length);
}

void PackageWriter::write(rdr::OutStream& out) const {
  uint32_t length = MinPackage;
  // The total counts the 20 fixed bytes plus, for each record, 8 length bytes, the name and the
  // data. Example: a="1" and b="22" give 20 + 10 + 11 = 41.
  for (const auto& section : package_) length += uint32_t(8 + section.first.size() + size_t(section.second.length()));
  out.writeU32(HeaderMagic);
  out.writeU32(length);
  for (const auto& section : package_) {
    out.writeU32(uint32_t(section.first.size()));
    out.writeBytes(section.first.data(), int(section.first.size()));
    out.writeU32(uint32_t(section.second.length()));
    out.writeBytes(section.second.data(), section.second.length());
  }
  out.writeU32(0);
  out.writeU32(length);
  out.writeU32(TrailerMagic);
  out.flush();
}

void PackageWriter::writeFile(const char* path) const {
  rdr::FileOutStream out(path);
  write(out);
}

plat::MBuf<unsigned char> packageChecksum(const Package& package) {
  crypto::Sha sha(160, true);
  for (const auto& section : package) {
    sha.update(int(section.first.size()), section.first.data());
    sha.update(section.second.length(), section.second.data());
  }
  plat::MBuf<unsigned char> digest;
  digest.resize(sha.digestBytes());
  sha.finish(digest.data(), digest.length());
  return digest;
}

plat::MBuf<unsigned char> packageSignedData(const Package& package) {
  plat::MBuf<unsigned char> out;
  for (const auto& section : package) {
    // Only the exact signature name is skipped; a longer name that begins with it is kept.
    if (section.first == SignatureSection) continue;
    appendU32(out, uint32_t(section.first.size()));
    out.append(reinterpret_cast<const unsigned char*>(section.first.data()), int(section.first.size()));
    appendU32(out, uint32_t(section.second.length()));
    out.append(section.second.data(), section.second.length());
  }
  return out;
}

}  // namespace hosted
