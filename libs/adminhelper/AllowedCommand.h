// The commands the privileged helper runs as root, and the files they name.
// Root runs only the system's own shapes: the server package's installer
// command, the same behind "/bin/echo" (the wizard's dry run), and the
// installed server with "-service" "-showexistingstatus" or "-service"
// "-joincloud" and a token file. The files such a command names come from
// the user's download folder; they are opened with the rights of the user
// who asked (the wizard at the other end of the helper's pipe), and the
// command runs on root-owned copies of them. A package's copy must carry a
// valid signature first.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/os/NamedPipe.h"

namespace tqSetup {

class AllowedCommand {
public:
  // Checks args against the shapes and copies the files they name into a
  // fresh folder of mode 0700 inside the process's private temporary
  // folder. Each file is opened with requester's user and group (by a
  // child process that takes them on, unless they are this process's
  // own), without following a link, and must be a regular file. A
  // package's copy must pass the package-signature check and is cut to its
  // signed bytes.
  // Throws plat::Exception "Command not allowed" for any other command
  // line; the check's reason ("Package is not signed", "Package signer is
  // not trusted: ...", "Package signature does not match") for a package
  // that fails it; "Not a regular file: %s"; plat::SystemException
  // "open(<path>) as uid <uid>" with the system's reason for a file the
  // requester cannot open (a link gives ELOOP). Nothing is left behind on
  // a throw.
  AllowedCommand(const std::vector<std::string>& args, const os::PeerCred& requester);
  // Removes the folder and the copies in it.
  ~AllowedCommand();
  AllowedCommand(const AllowedCommand&) = delete;
  AllowedCommand& operator=(const AllowedCommand&) = delete;

  // The command line to run: the one given, with each file replaced by its
  // copy.
  const std::vector<std::string>& args() const { return args_; }

private:
  // Copies args_[index] into the folder; returns the copy's descriptor.
  int stageFile(size_t index);
  void stagePackage(size_t index);

  std::vector<std::string> args_;
  os::PeerCred requester_;
  std::string dir_;
};

// The installed server's executable: "<server folder>/zivuzuderiz".
std::string serverExecutable();

}  // namespace tqSetup
