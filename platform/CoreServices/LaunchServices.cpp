/*
 * URLs are opened by spawning an opener program with the URL as its only argument, and per-scheme
 * default handlers are kept in the mimeapps.list file. A handler line lives in the [Default
 * Applications] section as x-scheme-handler/ plus the scheme, then "=" and ".desktop" names each
 * followed by ';', in order of preference. Setting a handler reads the whole file as lines, edits
 * or adds that one entry, and writes the file back through a temporary file renamed over it;
 * copying reads the same entry and returns its first name. The opener program is shared state
 * guarded by openerMutex.
 */
#include <CoreServices/LaunchServices.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "CoreFoundation/CFStandInFile.h"

extern char** environ;

namespace {

// The UTF-8 text of s; false for null or text that cannot be had.
bool utf8Of(CFStringRef s, std::string& out) {
  if (!s)
    return false;
  // A UTF-16 unit takes at most three bytes in UTF-8.
  std::vector<char> buf(size_t(CFStringGetLength(s)) * 3 + 1);
  // Fails when the text does not fit or cannot be written as UTF-8.
  if (!CFStringGetCString(s, buf.data(), CFIndex(buf.size()), kCFStringEncodingUTF8))
    return false;
  out = buf.data();
  return true;
}

std::mutex openerMutex;
// Looked up on PATH by posix_spawnp; changed through LSSetURLOpenerProgram.
std::string openerProgram = "xdg-open";

const char kDefaultSection[] = "[Default Applications]";
const char kDesktopSuffix[] = ".desktop";

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// RFC 3986 scheme: a letter, then letters, digits, '+', '-', '.'.
bool validScheme(const std::string& s) {
  if (s.empty() || !isAlpha(s[0]))
    return false;
  for (char c : s) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}

// Refuses ';', '=', '/' and line breaks, so an id cannot break the line format. An empty id
// passes, and LSSetDefaultHandlerForURLScheme takes it as removing the default.
bool validBundleId(const std::string& id) {
  for (char c : id) {
    if (!isAlpha(c) && !isDigit(c) && c != '.' && c != '-' && c != '_')
      return false;
  }
  return true;
}

// Waits for the child and retries when a signal interrupts the wait. Returns the exit status, or
// -1 when the spawn fails or the child did not exit normally.
int runAndWait(const std::string& program, const std::string& url) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                             nullptr};
  pid_t pid;
  // The URL goes in as its own argv entry, not as part of a shell command line.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// XDG_CONFIG_HOME counts only when it is an absolute path; without HOME, the path becomes
// "/.config/mimeapps.list".
std::string mimeAppsPath() {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config && *config == '/')
    return std::string(config) + "/mimeapps.list";
  const char* home = getenv("HOME");
  return std::string(home ? home : "") + "/.config/mimeapps.list";
}

// A missing or unreadable file gives no lines, so setting a handler then creates the file.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(CFStandInReadWholeFile(path));
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

// Writes the lines beside the file, then renames over it.
bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
  // Only the immediate parent is created, mode 0700; an existing one is left alone, and any
  // failure shows up when the temporary file is opened.
  std::string::size_type slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0)
    mkdir(path.substr(0, slash).c_str(), 0700);
  std::string tmp = path + ".tmp";
  // O_EXCL refuses an existing file, so any leftover is removed first; O_NOFOLLOW refuses a
  // symbolic link in its place.
  unlink(tmp.c_str());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  std::string text;
  for (const std::string& l : lines)
    text += l + "\n";
  // A short write counts as failure, and so does a failed close. On any failure the temporary file
  // is removed and the original is left as it was.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = close(fd) == 0 && ok;
  // rename replaces the file in one step, so a reader sees either the old contents or the new.
  if (ok && rename(tmp.c_str(), path.c_str()) == 0)
    return true;
  unlink(tmp.c_str());
  return false;
}

bool isSection(const std::string& line) {
  return !line.empty() && line[0] == '[';
}

std::string schemeKey(const std::string& scheme) {
  return "x-scheme-handler/" + scheme + "=";
}

// The scheme's line in the default-applications section, or end().
std::vector<std::string>::iterator findEntry(std::vector<std::string>& lines,
                                             const std::string& key) {
  bool inDefaults = false;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    // Only the exact default section header turns the search on; keys in other sections are
    // ignored, and the first match wins.
    if (isSection(*it))
      inDefaults = *it == kDefaultSection;
    else if (inDefaults && it->compare(0, key.size(), key) == 0)
      return it;
  }
  return lines.end();
}

// "a.desktop;b.desktop;" gives {"a", "b"}: the handlers in order of preference.
std::vector<std::string> parseHandlers(const std::string& value) {
  // Empty parts, such as the one after the trailing ';', are skipped. A name without the suffix is
  // kept as it is.
  std::vector<std::string> handlers;
  const size_t n = sizeof(kDesktopSuffix) - 1;
  std::string::size_type start = 0;
  while (start < value.size()) {
    std::string::size_type semi = value.find(';', start);
    if (semi == std::string::npos)
      semi = value.size();
    std::string h = value.substr(start, semi - start);
    if (h.size() >= n && h.compare(h.size() - n, n, kDesktopSuffix) == 0)
      h.erase(h.size() - n);
    if (!h.empty())
      handlers.push_back(h);
    start = semi + 1;
  }
  return handlers;
}

}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
  std::string url;
  if (!inURL || !utf8Of(CFURLGetString(inURL), url))
    return paramErr;
  // The text before the first ':' must be a valid scheme; e.g. "mailto:x" passes, while text with
  // no colon gives paramErr.
  std::string::size_type colon = url.find(':');
  if (colon == std::string::npos || !validScheme(url.substr(0, colon)))
    return paramErr;
  std::string program;
  {
    // Copied under the lock, so the child runs without the lock held.
    std::lock_guard<std::mutex> lock(openerMutex);
    program = openerProgram;
  }
  // A failed spawn, a non-zero exit or an abnormal end are all reported as
  // kLSApplicationNotFoundErr.
  if (runAndWait(program, url) != 0)
    return kLSApplicationNotFoundErr;
  if (outLaunchedURL)
    *outLaunchedURL = static_cast<CFURLRef>(CFRetain(inURL));
  return noErr;
}

void LSSetURLOpenerProgram(const char* program) {
  std::lock_guard<std::mutex> lock(openerMutex);
  // Null restores the default opener.
  openerProgram = program ? program : "xdg-open";
}

OSStatus LSSetDefaultHandlerForURLScheme(CFStringRef inURLScheme, CFStringRef inHandlerBundleID) {
  std::string scheme, bundleID;
  if (!utf8Of(inURLScheme, scheme) || !utf8Of(inHandlerBundleID, bundleID))
    return paramErr;
  if (!validScheme(scheme) || !validBundleId(bundleID))
    return paramErr;
  const std::string path = mimeAppsPath();
  const std::string key = schemeKey(scheme);
  std::vector<std::string> lines = readLines(path);
  auto entry = findEntry(lines, key);
  std::vector<std::string> handlers;
  if (entry != lines.end())
    handlers = parseHandlers(entry->substr(key.size()));
  if (bundleID.empty()) {
    if (!handlers.empty())
      handlers.erase(handlers.begin());  // the default goes; the next one takes over
  } else {
    // Any earlier copy of the id is removed first, so setting a on "b.desktop;a.desktop;" gives
    // "a.desktop;b.desktop;".
    handlers.erase(std::remove(handlers.begin(), handlers.end(), bundleID), handlers.end());
    handlers.insert(handlers.begin(), bundleID);
  }
  // Rebuilt with the suffix and ';' after each name, in the form parseHandlers reads.
  std::string text = key;
  for (const std::string& h : handlers)
    text += h + kDesktopSuffix + ";";
  if (entry != lines.end()) {
    // An entry whose list has become empty is removed rather than written with no handlers.
    if (handlers.empty())
      lines.erase(entry);
    else
      *entry = text;
  } else if (!handlers.empty()) {
    // A new entry goes right after the section header, or at the end under a new header when the
    // file has none.
    auto section = std::find(lines.begin(), lines.end(), std::string(kDefaultSection));
    if (section == lines.end()) {
      lines.push_back(kDefaultSection);
      lines.push_back(text);
    } else {
      lines.insert(section + 1, text);
    }
  }
  // Any failure to write, including failing to create the directory, gives kLSCannotSetInfoErr.
  return writeLines(path, lines) ? noErr : kLSCannotSetInfoErr;
}

// Reads the file again on each call and looks up the scheme text as given. No entry or an empty
// list gives null; otherwise the first name, without ".desktop", comes back as a new string for
// the caller.
CFStringRef LSCopyDefaultHandlerForURLScheme(CFStringRef inURLScheme) {
  std::string scheme;
  if (!utf8Of(inURLScheme, scheme))
    return nullptr;
  const std::string key = schemeKey(scheme);
  std::vector<std::string> lines = readLines(mimeAppsPath());
  auto entry = findEntry(lines, key);
  if (entry == lines.end())
    return nullptr;
  std::vector<std::string> handlers = parseHandlers(entry->substr(key.size()));
  if (handlers.empty())
    return nullptr;
  return CFStringCreateWithCString(kCFAllocatorDefault, handlers.front().c_str(),
                                   kCFStringEncodingUTF8);
}
