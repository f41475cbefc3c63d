/*
 * Lexical path helpers, with no file system access. normalise turns a path into a list of
 * components and rebuilds it. pathNormalise, pathDirName and pathBaseName all start from its
 * result, and the last two use the root length it reports. Separately, file names are sanitised
 * byte by byte, and a fixed table of reserved device names is matched without regard to letter
 * case.
 */
#include "tqcore/base/plat/Path.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace plat {

namespace {

bool isDotDot(const std::string& c) { return c == ".."; }

// Normalises path into out; rootLength gets where the part after the root
// begins (1 for an absolute path, else 0).
void normalise(const char* path, std::string& out, size_t& rootLength) {
  if (!path) path = "";
  bool absolute = path[0] == '/';
  std::vector<std::string> parts;
  const char* p = path;
  // pathSkipSlashes at the top of each round collapses runs of '/' and drops a trailing one.
  while (*(p = pathSkipSlashes(p))) {
    const char* end = strchr(p, '/');
    if (!end) end = p + strlen(p);
    std::string component(p, size_t(end - p));
    p = end;
    if (component == ".") continue;
    if (component == "..") {
      // A ".." cancels the previous component unless that one is itself a kept "..": "a/../../b"
      // gives [a], then [], then [..], then [.., b], that is "../b".
      if (!parts.empty() && !isDotDot(parts.back())) {
        parts.pop_back();
        continue;
      }
      // At the root of an absolute path there is nothing above, so the ".." is dropped: "/../a" is
      // "/a".
      if (absolute) continue;
    }
    parts.push_back(component);
  }
  out = absolute ? "/" : "";
  // rootLength is 1 for an absolute path and 0 otherwise; pathDirName uses it to tell a slash that
  // is the root.
  rootLength = out.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // An absolute path always has at least "/", so only a relative path can reach "." here.
  if (out.empty()) out = ".";
}

}  // namespace

bool pathIsAbsolute(const char* path) { return path && path[0] == '/'; }

bool pathIsNotRoot(const char* path) { return !path || strcmp(path, "/") != 0; }

const char* pathSkipSlashes(const char* p) {
  while (*p == '/') ++p;
  return p;
}

String pathJoin(const char* dir, const char* name) {
  std::string path(dir);
  // Only a single trailing '/' is checked, so "a//" keeps its two slashes, and an empty dir gives
  // "/name".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return String(path.c_str());
}

String pathNormalise(const char* path) {
  std::string out;
  size_t rootLength;
  normalise(path, out, rootLength);
  return String(out.c_str());
}

String pathDirName(const char* path) {
  std::string n;
  size_t rootLength;
  normalise(path, n, rootLength);
  if (n == "/") return String("/");
  // The parent of "." is "..".
  if (n == ".") return String("..");
  size_t slash = n.rfind('/');
  std::string last = slash == std::string::npos ? n : n.substr(slash + 1);
  // Only a relative path keeps ".." after normalising, and only leading ones.
  if (last == "..") return String((n + "/..").c_str());
  if (slash == std::string::npos) return String(".");
  // A slash inside rootLength is the root itself: "/x" has its slash at 0, so the parent is "/".
  if (slash < rootLength) return String("/");
  return String(n.substr(0, slash).c_str());
}

String pathBaseName(const char* path, const char* suffix) {
  std::string n;
  size_t rootLength;
  normalise(path, n, rootLength);
  if (n == "/") return String("/");
  size_t slash = n.rfind('/');
  std::string last = slash == std::string::npos ? n : n.substr(slash + 1);
  // A last component of ".." yields "." here.
  if (last == "..") return String(".");
  if (suffix) {
    size_t s = strlen(suffix);
    // The strict > keeps a name equal to the suffix from becoming empty; strcasecmp makes ".txt"
    // match ".TXT".
    if (last.size() > s && strcasecmp(last.c_str() + last.size() - s, suffix) == 0)
      last.resize(last.size() - s);
  }
  return String(last.c_str());
}

String fileNameSanitise(const char* name, char replacement) {
  String copy(name ? name : "");
  for (char* p = copy.get(); p && *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Only bytes below 32, byte 127 and '/' are replaced; bytes of 128 and above pass, so
    // multibyte UTF-8 sequences survive.
    if (c < 32 || c == 127 || c == '/') *p = replacement;
  }
  return copy;
}

int reservedDeviceNameLength(const char* name) {
  static const char* const names[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  if (!name) return 0;
  for (const char* device : names) {
    size_t n = strlen(device);
    // The character after the match must be '.' or the end, so "COM10" and "CONSOLE" match
    // nothing, while "Nul.x.y" matches 3.
    if (strncasecmp(name, device, n) == 0 && (name[n] == '.' || name[n] == 0)) return int(n);
  }
  return 0;
}

}  // namespace plat
