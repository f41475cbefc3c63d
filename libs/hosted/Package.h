// Package files: named byte sections between a fixed header and trailer,
// used for the hosted-service configuration ("CloudConfig.pkg") and the
// bootstrap cache ("BootstrapCache.pkg"). The reader finds a package at
// the end of a file or anywhere inside it, or reads one from memory; the
// writer produces the whole package. Integers are 32-bit big-endian:
//   2E BE DE E0, length L, records {name length, name, data length, data}
//   in ascending name order, 0, L, F1 04 EA CE
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/MBuf.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace hosted {

// Type name "PackageException"; printf-style message.
class PackageException : public plat::Exception {
public:
  explicit PackageException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// The sections of one package, in ascending byte order of their names.
typedef std::map<std::string, plat::MBuf<unsigned char>> Package;

class PackageReader {
public:
  // Opens path and reads the package found in it. A file that cannot be
  // opened throws its plat::SystemException; a file of fewer than 20 bytes
  // "Package is too small"; a file without a package "Malformed package file".
  explicit PackageReader(const char* path);
  // Reads the records of the package in the length bytes at data; the
  // header (8 bytes) is skipped unchecked and nothing after the records is read.
  PackageReader(int length, const void* data);

  // The data of the section name; a missing one throws
  // PackageException "<name> package does not exist".
  const plat::MBuf<unsigned char>& getSection(const char* name) const;
  const Package& package() const { return package_; }

  // Positions file just after the header of the package in it (see the
  // path constructor for the errors).
  static void locate(FILE* file);
  // Reads records until the ending zero name length. A name longer than 63
  // bytes or holding a NUL throws "Invalid Section Name", a name seen twice
  // "Duplicate section (<name>) found in package"; input that ends early
  // throws rdr::EndOfStream. available counts the bytes left in the input,
  // so that a data length beyond them ends with rdr::EndOfStream endText
  // before its buffer is allocated; a length of 2^31 or more throws
  // PackageException "Invalid section length (<d>)".
  static void readSections(rdr::InStream& in, Package& package, int64_t available,
                           const char* endText);

private:
  Package package_;
};

class PackageWriter {
public:
  // Stores a copy of length bytes of data under name, replacing a section
  // of that name. A null name is a fatal assertion; an empty name or one
  // longer than 63 bytes throws PackageException "Invalid Section Name".
  void addSection(const char* packageName, const void* data, int length);
  void addSection(const char* name, const plat::MBuf<unsigned char>& data) {
    addSection(name, data.data(), data.length());
  }

  // Writes the whole package to out and flushes it.
  void write(rdr::OutStream& out) const;
  // Writes the package to the file at path.
  void writeFile(const char* path) const;

  const Package& package() const { return package_; }

private:
  Package package_;
};

// SHA-1 over every section's name and data, in name order, without lengths.
plat::MBuf<unsigned char> packageChecksum(const Package& package);
// Every record as in the file, in name order, except the signature
// section "zzz.package.signature".
plat::MBuf<unsigned char> packageSignedData(const Package& package);

}  // namespace hosted
