// Runs a program as root in a private mount namespace (tq_private_root,
// testsupport/private_root.cpp): the machine's file system with fresh tmpfs
// over "/Applications", "/Volumes", "/Library", "/etc/ploxa", "/tmp" and
// root's home, plus the stand-in tools and prepared folders the test binds
// in. Tests of the executable's root work run there, so that nothing they
// do reaches the machine. Needs root; tests skip without it.
//
//   testsupport::PrivateRoot root;
//   root.bind("/usr/sbin/installer", script);
//   cfg.args = root.command({exe, "-helper"});
#pragma once

#include <string>
#include <vector>

#include "testsupport/TempDir.h"

namespace testsupport {

class PrivateRoot {
public:
  PrivateRoot() = default;

  // Empty when private roots can be made here, else why not (not root, no
  // mount namespaces); the answer is found once per process.
  static const std::string& unavailable();

  // source (a file or folder outside) appears at path inside.
  void bind(const std::string& path, const std::string& source);
  // The folder path exists inside.
  void dir(const std::string& path);

  // The command line that runs program (its path first) inside.
  std::vector<std::string> command(const std::vector<std::string>& program) const;

private:
  TempDir stage_;
  std::vector<std::string> options_;
};

}  // namespace testsupport
