/*
 * Generates the test PKI once per process and builds paths into it and into the source tree.
 * runCommand captures a shell command's standard output through popen.
 */
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace testsupport {

const std::string& testPkiDir() {
  static const std::string dir = [] {
    std::string d = std::string(TQ_BINARY_DIR) + "/testpki";
    int status = 0;
    // flock makes parallel test programs take turns on one lock file, so only one runs the script
    // against the shared folder at a time.
    std::string out = runCommand("flock " + d + ".lock sh " + TQ_SOURCE_DIR +
                                     "/testsupport/make_test_pki.sh " + d + " 2>&1",
                                 &status);
    if (status != 0)
      ADD_FAILURE() << "make_test_pki.sh failed: " << out;
    return d;
  }();
  return dir;
}

std::string testPkiFile(const std::string& name) { return testPkiDir() + "/" + name; }

std::string sourceFile(const std::string& relative) {
  return std::string(TQ_SOURCE_DIR) + "/" + relative;
}

std::string runCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status)
      *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
    out.append(buf, n);
  int rc = pclose(p);
  if (status)
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace testsupport
