/*
 * Mounts a disk image by running the system's disk-image tool and reading its output line by line
 * until one names a volume. Each read and the final exit wait are bounded by TimeoutMs. Any
 * failure after the tool starts sends it SIGTERM before the exception leaves. The destructor
 * detaches the mount point. readMountPoint and findSingleApp also stand alone; appName calls
 * findSingleApp once and keeps its answer.
 */
#include "libs/tqSetup/DmgExtract.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "libs/adminhelper/SystemNames.h"
#include "tqcore/base/os/DirEnum.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/FdInStream.h"

namespace tqSetup {

namespace {

// Shared by the read time-out and the exit time-out, so callers see one message for either.
const char* const TimedOutText = "Mounting DMG failed: timed out";

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Stops a tool that is given up on; the launcher hands it to the reaper.
void stopTool(os::LaunchProcess& process) {
  try {
    // A process that never got a pid is not signalled.
    if (process.pid() > 0)
      os::killPid(process.pid(), SIGTERM);
  } catch (const plat::Exception&) {
    // Already gone: the reaper collects it.
  }
}

}  // namespace

plat::String readMountPoint(rdr::InStream& in, const char* volumes) {
  plat::DString line;
  for (;;) {
    try {
      // The end of output is the only stream error caught here; every other error passes to the
      // caller.
      in.readLine(line);
    } catch (const rdr::EndOfStream&) {
      return plat::String();
    }
    // strstr takes the first occurrence, so "x/Volumes/Vol/Volumes/y " starts at the first
    // "/Volumes/".
    const char* start = strstr(line.str(), volumes);
    if (!start)
      continue;
    const char* end = start + strlen(start);
    // Trims trailing blanks first, then leading ones. "/Volumes/A B\t\r" keeps its inner space and
    // gives "/Volumes/A B".
    while (end > start && isBlank(end[-1]))
      --end;
    while (start < end && isBlank(*start))
      ++start;
    return plat::String(start, int(end - start));
  }
}

plat::String findSingleApp(const char* dir) {
  plat::String found;
  os::DirEnum entries(dir);
  while (const char* name = entries.next()) {
    if (!plat::strEndsWith(name, ".app"))
      continue;
    struct stat st;
    // lstat does not follow links, so a link to a directory fails S_ISDIR. An entry lstat cannot
    // read is skipped, not reported.
    if (lstat(entries.path(), &st) != 0 || !S_ISDIR(st.st_mode))
      continue;
    // Throws at the second match without looking at the rest of the directory.
    if (!found.isNull())
      throw plat::Exception("Bad DMG: multiple apps");
    found.assign(name);
  }
  if (found.isNull())
    throw plat::Exception("Bad DMG: no app");
  return found;
}

DmgExtract::DmgExtract(const char* dmgPath) {
  // A null or empty path is rejected before any tool is launched.
  if (!dmgPath || !*dmgPath)
    throw plat::Exception("Mounting DMG failed: no image given");
  const SystemNames& names = systemNames();
  os::LaunchProcess::Config config;
  config.args = {names.hdiutil, "attach", dmgPath};
  // A tool given up on is not waited for: the reaper takes it.
  config.dl = 1;
  os::LaunchProcess process(config);
  // The returned stream reads the tool's output.
  std::unique_ptr<rdr::FdInStreamOwn> output = process.startWithOutput();
  // Read time-outs work on a non-blocking descriptor only.
  int flags = fcntl(output->getFd(), F_GETFL);
  // Either fcntl failure stops the already-running tool before throwing.
  if (flags < 0 || fcntl(output->getFd(), F_SETFL, flags | O_NONBLOCK) < 0) {
    stopTool(process);
    throw plat::SystemException("fcntl", errno);
  }
  // The limit applies to each read, so a tool that keeps printing lines slowly is never timed out.
  output->setTimeout(TimeoutMs);

  plat::String mountPoint;
  try {
    // Only output up to the first volume line is consumed; the rest is left unread.
    mountPoint = readMountPoint(*output, names.volumes);
  } catch (const plat::TimedOut&) {
    stopTool(process);
    throw plat::TimedOut(TimedOutText);
  } catch (...) {
    stopTool(process);
    throw;
  }

  int status = -1;
  // A false wait means the tool has not exited within TimeoutMs.
  if (!process.wait(TimeoutMs, &status)) {
    stopTool(process);
    throw plat::TimedOut(TimedOutText);
  }
  // A failed exit is reported even when a volume line was read. Because the constructor throws,
  // the destructor never runs and nothing is detached.
  if (status != 0)
    throw plat::ExceptionFmt("Mounting DMG failed: exit code %d", status);
  if (mountPoint.isNull())
    throw plat::Exception("Mounting DMG failed: cannot determine volume");
  // mountPoint_ is set only once every check has passed.
  mountPoint_ = std::move(mountPoint);
}

DmgExtract::~DmgExtract() {
  try {
    os::LaunchProcess::Config config;
    config.args = {systemNames().hdiutil, "detach", mountPoint_.str()};
    config.dl = 1;
    os::LaunchProcess process(config);
    process.start();
    int status;
    // The exit status and the wait's result are both ignored.
    process.wait(TimeoutMs, &status);
  } catch (...) {
    // Unmounting is best effort; a destructor throws nothing.
  }
}

const char* DmgExtract::appName() {
  // A throwing lookup leaves appName_ null, so the next call searches again.
  if (appName_.isNull())
    appName_ = findSingleApp(mountPoint_.str());
  return appName_.str();
}

}  // namespace tqSetup
