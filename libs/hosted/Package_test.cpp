/*
 * Tests the package format byte for byte through hex strings: an empty package round trip, name
 * ordering and replacement in the writer, the checksum and signed-data helpers, finding a package
 * inside larger files, and the errors of file and record reading. fileError and memoryError run a
 * reader and return the exception text, or "" when reading succeeds.
 */
#include "libs/hosted/Package.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/hosted/BedTestUtil.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {
namespace {

using test::fromHex;
using test::toHex;

// The smallest package: header magic, total length 0x14 (20), the zero name length, the length
// again and the trailer magic.
const std::string EmptyPackage = "2ebedee0" "00000014" "00000000" "00000014" "f104eace";

std::string bytesOf(const std::string& hex) {
  std::vector<uint8_t> b = fromHex(hex);
  return std::string(b.begin(), b.end());
}

std::string written(const PackageWriter& writer) {
  rdr::MemOutStream out;
  writer.write(out);
  return toHex(out.data(), out.length());
}

std::string text(const plat::MBuf<unsigned char>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), size_t(b.length()));
}

// The error message of reading the package file holding content, "" when none.
std::string fileError(const std::string& content) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("p.pkg"), content);
  try {
    PackageReader reader(dir.file("p.pkg").c_str());
  } catch (const plat::Exception& e) {
    return e.str();
  }
  return "";
}

std::string memoryError(const std::string& hex) {
  std::vector<uint8_t> b = fromHex(hex);
  try {
    PackageReader reader(int(b.size()), b.data());
  } catch (const plat::Exception& e) {
    return e.str();
  }
  return "";
}

PackageWriter twoSections() {
  PackageWriter writer;
  // b is added first, yet the output still lists a first.
  writer.addSection("b", "22", 2);
  writer.addSection("a", "1", 1);
  return writer;
}

TEST(Package, EmptyPackageRoundTrips) {
  std::vector<uint8_t> b = fromHex(EmptyPackage);
  PackageReader reader(int(b.size()), b.data());
  EXPECT_TRUE(reader.package().empty());
  EXPECT_EQ(EmptyPackage, written(PackageWriter()));
  EXPECT_EQ("", fileError(bytesOf(EmptyPackage)));
}

TEST(Package, SectionsAreWrittenInNameOrder) {
  // Total 0x29 = 20 + (8 + 1 + 1) + (8 + 1 + 2).
  EXPECT_EQ("2ebedee0" "00000029" "00000001" "61" "00000001" "31" "00000001" "62" "00000002" "3232"
            "00000000" "00000029" "f104eace",
            written(twoSections()));
  PackageWriter writer;
  writer.addSection("abc", "x", 1);
  writer.addSection("ab", "y", 1);
  writer.addSection("ab", "zz", 2);
  // "ab" sorts before "abc" in byte order, and the second "ab" replaced the first one, so only two
  // sections remain.
  EXPECT_EQ((std::vector<std::string>{"ab", "abc"}),
            (std::vector<std::string>{writer.package().begin()->first, writer.package().rbegin()->first}));
  EXPECT_EQ("zz", text(writer.package().at("ab")));
}

TEST(Package, ChecksumAndSignedData) {
  PackageWriter writer = twoSections();
  writer.addSection("zzz.package.signature", "SIG", 3);
  // SHA-1 of "a1b22zzz.package.signatureSIG", computed apart.
  plat::MBuf<unsigned char> sum = packageChecksum(writer.package());
  EXPECT_EQ("a15bcc0a8d6fe853394e0c6dc89f5281c29e4a58", toHex(sum.data(), sum.length()));
  plat::MBuf<unsigned char> signedData = packageSignedData(writer.package());
  EXPECT_EQ("00000001" "61" "00000001" "31" "00000001" "62" "00000002" "3232",
            toHex(signedData.data(), signedData.length()));

  PackageWriter onlySignature;
  onlySignature.addSection("zzz.package.signature", "SIG", 3);
  EXPECT_EQ(0, packageSignedData(onlySignature.package()).length());
  onlySignature.addSection("zzz.package.signatureX", "", 0);
  // A name that only begins with the signature name is kept: length 0x16 (22), the name, then a
  // zero data length.
  EXPECT_EQ("00000016" + toHex(reinterpret_cast<const uint8_t*>("zzz.package.signatureX"), 22) + "00000000",
            [&] {
              plat::MBuf<unsigned char> d = packageSignedData(onlySignature.package());
              return toHex(d.data(), d.length());
            }());
}

TEST(Package, FoundInsideLargerFiles) {
  std::string package = bytesOf(written(twoSections()));
  std::string other = bytesOf(written([] {
    PackageWriter w;
    w.addSection("other", "o", 1);
    return w;
  }()));
  struct Case {
    const char* what;
    std::string content;
    const char* section;
  } cases[] = {
      {"at the end", std::string(5000, 'j') + package, "a"},
      {"between other bytes", std::string(3000, 'j') + package + std::string(100, 'k'), "a"},
      {"two packages: the first", std::string(10, 'j') + package + other + "tail", "a"},
      {"across the first block boundary", std::string(1022, 'j') + package + std::string(10, 'k'), "a"},
      {"as the whole file", package, "b"},
  };
  // "at the end" and "as the whole file" are found through the trailer at the end of the file. The
  // other cases end in other bytes and need the block scan. There, 1022 leading bytes put the
  // header magic across the first 1024-byte block boundary, and of two packages the first is
  // returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("p.pkg"), c.content);
    PackageReader reader(dir.file("p.pkg").c_str());
    EXPECT_EQ(2u, reader.package().size());
    EXPECT_EQ(std::string(c.section) == "a" ? "1" : "22", text(reader.getSection(c.section)));
  }
}

TEST(Package, FileErrors) {
  // A length of 19 is refused even though the trailer repeats it; the trailing bytes make the scan
  // the only path that tries it.
  std::string tooShortHeader = bytesOf("2ebedee0" "00000013" "00000000" "00000013" "f104eace");
  EXPECT_EQ("Package is too small", fileError(std::string(19, 'x')));
  EXPECT_EQ("Malformed package file", fileError(std::string(20, '\0')));
  EXPECT_EQ("Malformed package file", fileError(tooShortHeader + std::string(30, 'j')));
  // The empty package less its last byte: the trailer is incomplete, so neither the trailer path
  // nor the scan accepts it.
  EXPECT_EQ("Malformed package file", fileError(std::string(3000, 'j') + bytesOf(EmptyPackage).substr(0, 19)));
  EXPECT_NE(std::string::npos, fileError("").find("Package is too small"));
  testsupport::TempDir dir;
  // Opening a missing file fails before any package check.
  EXPECT_THROW(PackageReader(dir.file("missing").c_str()), plat::SystemException);
}

TEST(Package, RecordErrors) {
  // These are hex text, so 126 and 128 characters stand for names of 63 and 64 bytes.
  std::string name63(126, '6'), name64(128, '6');
  struct Case {
    std::string records;
    std::string error;
  } cases[] = {
      {"0000003f" + name63 + "00000000" "00000000", ""},
      {"00000040" + name64 + "00000000" "00000000", "Invalid Section Name"},
      {"00000002" "6100" "00000000" "00000000", "Invalid Section Name"},
      {"00000001" "61" "00000000" "00000001" "61" "00000000" "00000000", "Duplicate section (a) found in package"},
      {"00000001" "61" "80000000", "Invalid section length (2147483648)"},
      {"00000001" "61" "7fffffff" "00", "End of in-memory input stream"},
      {"00000001" "61", "End of in-memory input stream"},
  };
  // Cases in order: the longest allowed name; one byte too long; a name holding a NUL; a repeated
  // name; a length of 2^31; a length that passes the range check but exceeds the 10 record bytes
  // available; and records cut off after the name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records.substr(0, 40));
    // The header of a package in memory is not checked.
    EXPECT_EQ(c.error, memoryError("0000000000000000" + c.records));
  }
  // In a file the records are read up to the first zero name length too.
  std::string file = bytesOf("2ebedee0" "0000001d" "00000001" "61" "00000020" "00000000" "0000001d" "f104eace");
  // Length 0x1d (29) leaves 21 bytes after the header. The data length 0x20 (32) exceeds the 12
  // left after the record's first 9 bytes, so reading stops with "End of file" before the trailer.
  EXPECT_EQ("End of file", fileError(file));
}

TEST(Package, WriterRefusesNamesThatReadBackDifferently) {
  PackageWriter writer;
  // An empty name would read back as the end of the records, and a 64-byte name would be refused
  // by the reader.
  EXPECT_THROW(writer.addSection("", "x", 1), PackageException);
  EXPECT_THROW(writer.addSection(std::string(64, 'n').c_str(), "x", 1), PackageException);
  writer.addSection(std::string(63, 'n').c_str(), "x", 1);
  rdr::MemOutStream out;
  writer.write(out);
  PackageReader reader(out.length(), out.data());
  EXPECT_EQ("x", text(reader.getSection(std::string(63, 'n').c_str())));
  try {
    reader.getSection("m");
    FAIL();
  } catch (const PackageException& e) {
    EXPECT_STREQ("m package does not exist", e.str());
    EXPECT_STREQ("PackageException", e.typeName());
  }
}

TEST(Package, WriteFileReadsBack) {
  testsupport::TempDir dir;
  twoSections().writeFile(dir.file("w.pkg").c_str());
  PackageReader reader(dir.file("w.pkg").c_str());
  EXPECT_EQ("22", text(reader.getSection("b")));
}

}  // namespace
}  // namespace hosted
