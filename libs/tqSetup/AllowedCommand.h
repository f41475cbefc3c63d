// The commands the privileged helper runs as root, and the files they name.
// Root runs only the system's own shapes: the server package's installer
// command, the same behind "/bin/echo" (the wizard's dry run), and the
// installed server with "-service" "-showexistingstatus" or "-service"
// "-joincloud" and a token file. The files such a command names come from
// the user's download folder; the command runs on root-owned copies of
// them, and a package's copy must carry a valid signature first.
#pragma once

#include <string>
#include <vector>

namespace tqSetup {

class AllowedCommand {
public:
  // Checks args against the shapes and copies the files they name (opened
  // without following a link, regular files only) into a fresh folder of
  // mode 0700 inside the process's private temporary folder. A package's
  // copy must pass the package-signature check and is cut to its signed
  // bytes.
  // Throws plat::Exception "Command not allowed" for any other command
  // line; the check's reason ("Package is not signed", "Package signer is
  // not trusted: ...", "Package signature does not match") for a package
  // that fails it; "Not a regular file: %s" and the system's error for a
  // file that cannot be taken. Nothing is left behind on a throw.
  explicit AllowedCommand(const std::vector<std::string>& args);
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
  std::string dir_;
};

// The installed server's executable: "<server folder>/zivuzuderiz".
std::string serverExecutable();

}  // namespace tqSetup
