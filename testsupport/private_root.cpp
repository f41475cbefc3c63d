// tq_private_root: runs a program as root in a private mount namespace
// whose file system is this machine's, except for fresh, empty tmpfs over
// "/Applications", "/Volumes", "/Library", "/etc/ploxa", "/tmp" and root's
// home, and the files and folders the test puts in (stand-in tools over the
// system's tool paths, prepared folders). Nothing done inside reaches the
// machine's own file system except through what the test binds in; every
// mount ends with the process. Needs root (CAP_SYS_ADMIN); used through
// testsupport/PrivateRoot.h.
//
//   tq_private_root --stage <empty dir> [--bind <path>=<source>]...
//                   [--dir <path>]... -- <program> [<argument>]...
//
// --stage: an empty folder of the caller's in which the new root is built
// (a tmpfs is mounted there, inside the namespace only). --bind: <source>
// (a file or folder outside) appears at <path> inside; a missing <path> is
// made, in a tmpfs copy of its folder when that folder is the machine's.
// --dir: makes the folder <path> inside. A program whose path is hidden
// inside (under /tmp, say) is bound in with its folder. The program runs
// with the descriptors and environment of this one, its working folder "/".
// It is killed when the process that started it ends.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& what) {
  fprintf(stderr, "tq_private_root: %s: %s\n", what.c_str(), strerror(errno));
  _exit(125);
}

std::string stage;
// Folders inside (paths from the new root) that are ours: tmpfs or made in one.
std::set<std::string> owned = {"/"};

std::string outside(const std::string& path) { return stage + path; }

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

void mountTmpfs(const std::string& path) {
  if (mount("tmpfs", outside(path).c_str(), "tmpfs", 0, "mode=0755") != 0) die("mount tmpfs " + path);
  owned.insert(path);
}

// Makes an empty file or folder at path (inside) as a mount point for
// source (outside). Its mode is set whatever the caller's umask: other
// users pass through the new root's folders as through the machine's.
void makeMountPoint(const std::string& path, bool folder) {
  if (folder) {
    if (mkdir(outside(path).c_str(), 0755) != 0) {
      if (errno != EEXIST) die("mkdir " + path);
      return;
    }
    if (chmod(outside(path).c_str(), 0755) != 0) die("chmod " + path);
  } else {
    int fd = open(outside(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno != EEXIST) die("create " + path);
      return;
    }
    if (fchmod(fd, 0644) != 0) die("chmod " + path);
    close(fd);
  }
}

void bindInto(const std::string& source, const std::string& path) {
  if (mount(source.c_str(), outside(path).c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
    die("bind " + source + " on " + path);
}

// Puts each entry of the machine's folder dir at dir inside, which is an
// empty folder of ours.
void bindEntries(const std::string& dir, const std::set<std::string>& skip) {
  DIR* d = opendir(dir.c_str());
  if (!d) die("opendir " + dir);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || skip.count(name)) continue;
    std::string path = (dir == "/" ? "" : dir) + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
      if (n < 0) die("readlink " + path);
      target[n] = 0;
      if (symlink(target, outside(path).c_str()) != 0) die("symlink " + path);
    } else if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
      makeMountPoint(path, S_ISDIR(st.st_mode));
      bindInto(path, path);
    }
  }
  closedir(d);
}

// Makes the folder dir (inside) one of ours: a tmpfs holding binds of what
// the machine's folder holds, so that new entries touch nothing outside.
void ensureOwnedFolder(const std::string& dir) {
  if (owned.count(dir)) return;
  struct stat st;
  if (lstat(outside(dir).c_str(), &st) != 0) {
    ensureOwnedFolder(parentOf(dir));
    makeMountPoint(dir, true);
    owned.insert(dir);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    die("folder " + dir);
  }
  mountTmpfs(dir);
  bindEntries(dir, {});
}

void ensurePath(const std::string& path, bool folder) {
  struct stat st;
  if (lstat(outside(path).c_str(), &st) == 0) return;
  ensureOwnedFolder(parentOf(path));
  makeMountPoint(path, folder);
  if (folder) owned.insert(path);
}

std::string rootHome() {
  struct passwd* pw = getpwuid(0);
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "/root";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> binds;
  std::vector<std::string> dirs;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
    std::string option = argv[i];
    if (i + 1 >= argc) {
      fprintf(stderr, "tq_private_root: %s needs a value\n", option.c_str());
      return 125;
    }
    std::string value = argv[++i];
    if (option == "--stage") {
      stage = value;
    } else if (option == "--dir") {
      dirs.push_back(value);
    } else if (option == "--bind" && value.find('=') != std::string::npos && value[0] == '/') {
      binds.push_back({value.substr(0, value.find('=')), value.substr(value.find('=') + 1)});
    } else {
      fprintf(stderr, "tq_private_root: bad option %s %s\n", option.c_str(), value.c_str());
      return 125;
    }
  }
  if (stage.empty() || i + 1 >= argc) {
    fprintf(stderr, "usage: tq_private_root --stage <dir> [--bind <path>=<source>]... [--dir <path>]... -- <program> ...\n");
    return 125;
  }
  char** program = argv + i + 1;

  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) die("prctl");
  if (unshare(CLONE_NEWNS) != 0) die("unshare");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) die("make / private");
  if (mount("tmpfs", stage.c_str(), "tmpfs", 0, "mode=0755") != 0) die("mount tmpfs on the stage");

  std::string home = rootHome();
  bindEntries("/", {"tmp", "Applications", "Volumes", "Library"});
  for (const char* fresh : {"/tmp", "/Applications", "/Volumes", "/Library"}) {
    makeMountPoint(fresh, true);
    mountTmpfs(fresh);
  }
  if (chmod(outside("/tmp").c_str(), 01777) != 0) die("chmod /tmp");
  for (const std::string& fresh : {std::string("/etc/ploxa"), home}) {
    ensurePath(fresh, true);
    mountTmpfs(fresh);
  }
  if (chmod(outside(home).c_str(), 0700) != 0) die("chmod " + home);
  for (const std::string& dir : dirs) ensurePath(dir, true);
  for (const auto& bind : binds) {
    struct stat st;
    if (stat(bind.second.c_str(), &st) != 0) die("stat " + bind.second);
    ensurePath(bind.first, S_ISDIR(st.st_mode));
    bindInto(bind.second, bind.first);
  }

  // A program kept under one of the fresh folders (a build tree in /tmp)
  // comes in with the folder it sits in, as it is outside.
  struct stat programStat;
  if (program[0][0] == '/' && lstat(outside(program[0]).c_str(), &programStat) != 0) {
    std::string folder = parentOf(program[0]);
    ensurePath(folder, true);
    bindInto(folder, folder);
  }

  if (chroot(stage.c_str()) != 0) die("chroot");
  if (chdir("/") != 0) die("chdir /");
  execv(program[0], program);
  die("exec " + std::string(program[0]));
}
