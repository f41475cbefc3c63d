// A private temporary directory for one test, removed with everything in it
// when the object goes. Tests run in parallel, so each makes its own.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

// The environment variable naming the test program's own folder, made by
// the shared test main and removed when the program ends.
constexpr const char* ProgramDirVariable = "TQ_TEST_PROGRAM_DIR";

class TempDir {
public:
  TempDir();
  // A folder in base, whatever TMPDIR says.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

private:
  std::string path_;
};

// Writes text to path (replacing it); fails the test on error.
void writeFile(const std::string& path, const std::string& text);
// The same, then sets the file's mode (whatever the umask allowed).
void writeFile(const std::string& path, const std::string& text, mode_t mode);
// The whole content of path, or "" with a test failure when it cannot be read.
std::string readFile(const std::string& path);
// Writes a shell script ("#!/bin/sh" and body) to path, executable.
void writeScript(const std::string& path, const std::string& body);
// The whole content of path, "" when it cannot be read (no test failure):
// for logs and records that may not be written yet.
std::string readFileIfAny(const std::string& path);
// How many descriptors the process has open now (with the one counting them).
int openDescriptors();

}  // namespace testsupport
