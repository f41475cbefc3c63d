/*
 * Builds command lines for the tq_private_root helper. bind and dir append option pairs in call
 * order, and command places them after the stage folder and before "--" and the program.
 * unavailable checks once per process whether the helper works here.
 */
#include "testsupport/PrivateRoot.h"

#include <unistd.h>

#include "testsupport/TestPki.h"

namespace testsupport {

namespace {

std::string program() { return std::string(TQ_BINARY_DIR) + "/testsupport/tq_private_root"; }

}  // namespace

const std::string& PrivateRoot::unavailable() {
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("not root");
    TempDir stage;
    int status = -1;
    std::string out = runCommand(program() + " --stage " + stage.path() + " -- /bin/true 2>&1", &status);
    // The probe stages a throwaway folder and runs /bin/true. An empty string means success;
    // otherwise the text carries the helper's combined output.
    return status == 0 ? std::string() : "tq_private_root failed: " + out;
  }();
  return why;
}

void PrivateRoot::bind(const std::string& path, const std::string& source) {
  options_.push_back("--bind");
  options_.push_back(path + "=" + source);
}

void PrivateRoot::dir(const std::string& path) {
  options_.push_back("--dir");
  options_.push_back(path);
}

std::vector<std::string> PrivateRoot::command(const std::vector<std::string>& program) const {
  std::vector<std::string> args = {testsupport::program(), "--stage", stage_.path()};
  args.insert(args.end(), options_.begin(), options_.end());
  args.push_back("--");
  args.insert(args.end(), program.begin(), program.end());
  return args;
}

}  // namespace testsupport
