// tqSetup::DmgExtract mounts the viewer's disk image with the system's
// disk-image tool, finds the one application bundle on it and unmounts the
// image again when it goes. The viewer package mounts the downloaded image
// to check it and copy the application from it. Everything runs
// synchronously on the calling thread.
#pragma once

#include "tqcore/base/plat/String.h"

namespace rdr {
class InStream;
}

namespace tqSetup {

class DmgExtract {
public:
  // The longest wait for each output line of the tool and for its exit.
  static const int TimeoutMs = 10000;

  // Runs "<hdiutil> attach <dmgPath>" and takes the mount point from its
  // output (readMountPoint). Throws plat::TimedOut "Mounting DMG failed:
  // timed out" when a read or the exit takes longer than TimeoutMs (the
  // tool is then stopped), plat::Exception "Mounting DMG failed: exit code
  // %d" for a failed tool and "Mounting DMG failed: cannot determine volume"
  // when no line named a volume ("Mounting DMG failed: no image given" for
  // an empty path); failures to start the tool come from the process
  // launcher.
  explicit DmgExtract(const char* dmgPath);
  // Runs "<hdiutil> detach <mount point>" and waits up to TimeoutMs; a tool
  // still running then is left to the process reaper. Nothing is thrown.
  virtual ~DmgExtract();
  DmgExtract(const DmgExtract&) = delete;
  DmgExtract& operator=(const DmgExtract&) = delete;

  const char* mountPoint() const { return mountPoint_.str(); }
  // The image's single application (findSingleApp on the mount point),
  // looked up on the first call and kept.
  const char* appName();

private:
  plat::String mountPoint_;
  plat::String appName_;
};

// Reads text lines from the tool's output until one contains volumes (the
// prefix of mount points, "/Volumes/"); answers that line from the first
// volumes to its end with blanks (space, tab, LF, CR) trimmed at both ends,
// or a null string when the output ends first. Nothing is read after that
// line. Errors of the stream other than its end pass on (a time-out as
// plat::TimedOut, a line over 262144 bytes as rdr::StringTooLongException).
//   "/dev/disk4s1\tApple_HFS\t/Volumes/Ploxa Viewer  \n" gives "/Volumes/Ploxa Viewer".
plat::String readMountPoint(rdr::InStream& in, const char* volumes);

// The name of the one entry of dir whose name ends with ".app" and that is
// a directory (a link, even to one, does not count). Throws plat::Exception
// "Bad DMG: multiple apps" for a second one and "Bad DMG: no app" for none;
// a directory that cannot be read throws from os::DirEnum.
plat::String findSingleApp(const char* dir);

}  // namespace tqSetup
