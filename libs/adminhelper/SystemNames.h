// The fixed names of the system's tools and places that the setup
// application installs with: the installer, the disk-image tool, the copy
// tool, the opener, the applications folder, the prefix of mounted volumes,
// the server's installation folder and the administrators' group.
//
// They are built in and nothing outside the process can change them (no
// parameter, environment variable or file): the privileged helper runs as
// root and must only ever run these tools. Tests replace the table
// in-process with ScopedSystemNames to run stand-in scripts.
#pragma once

namespace tqSetup {

struct SystemNames {
  const char* installer;     // "/usr/sbin/installer"
  const char* hdiutil;       // "/usr/bin/hdiutil"
  const char* cp;            // "/bin/cp"
  const char* open;          // "/usr/bin/open"
  const char* applications;  // "/Applications"
  const char* volumes;       // "/Volumes/": what a mount point starts with
  const char* serverDir;     // "/Library/Ploxa"
  const char* adminGroup;    // "admin"
};

// The table in use: the built-in one unless a test replaced it.
const SystemNames& systemNames();

// For tests only: while it lives, systemNames() answers names (which must
// outlive it); the previous table comes back when it goes. Not thread-safe:
// make it before the code under test runs.
class ScopedSystemNames {
public:
  explicit ScopedSystemNames(const SystemNames& names);
  ~ScopedSystemNames();
  ScopedSystemNames(const ScopedSystemNames&) = delete;
  ScopedSystemNames& operator=(const ScopedSystemNames&) = delete;

private:
  const SystemNames* previous_;
};

}  // namespace tqSetup
