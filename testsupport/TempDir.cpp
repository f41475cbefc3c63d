#include "testsupport/TempDir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Where a new folder goes. A death test's child runs its test again up to
// the statement that ends it, so nothing it made is removed: its folders go
// inside the test program's own folder, which goes when the program ends.
std::string baseDir() {
  const char* program = std::getenv(ProgramDirVariable);
  if (program && *program && !GTEST_FLAG_GET(internal_run_death_test).empty()) return program;
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

}  // namespace

TempDir::TempDir() : TempDir(baseDir()) {}

TempDir::TempDir(const std::string& base) {
  std::string tmpl = base + "/tqtest-XXXXXX";
  if (!mkdtemp(tmpl.data()))
    ADD_FAILURE() << "mkdtemp failed for " << tmpl;
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; make them writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out)
    ADD_FAILURE() << "cannot write " << path;
}

void writeFile(const std::string& path, const std::string& text, mode_t mode) {
  writeFile(path, text);
  if (chmod(path.c_str(), mode) != 0)
    ADD_FAILURE() << "cannot set the mode of " << path;
}

void writeScript(const std::string& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body, 0755);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string readFileIfAny(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  if (in) s << in.rdbuf();
  return s.str();
}

int openDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (!d) {
    ADD_FAILURE() << "cannot list /proc/self/fd";
    return -1;
  }
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

}  // namespace testsupport
