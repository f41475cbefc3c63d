// The keys and certificates of the crypto and TLS tests, made at test time
// by make_test_pki.sh in the build tree (once; parallel test programs wait
// for each other through a lock), and a helper that runs a shell command.
#pragma once

#include <string>

namespace testsupport {

// The directory holding the generated files ("root.crt", "leaf.key", ...);
// fails the test when the script fails.
const std::string& testPkiDir();
// testPkiDir() + "/" + name
std::string testPkiFile(const std::string& name);

// TQ_SOURCE_DIR + "/" + relative: a file of the source tree.
std::string sourceFile(const std::string& relative);

// Runs command with /bin/sh and returns its standard output; *status gets
// the exit status (or -1 when it did not exit normally).
std::string runCommand(const std::string& command, int* status = nullptr);

}  // namespace testsupport
