// Command-line splitting and quoting.
#include "tqcore/base/plat/CmdLineSplit.h"

#include <cstring>
#include <string>

namespace plat {

void splitCommandLine(const char* text, CStrVector& out) {
  std::string arg;
  bool inArg = false;
  bool inQuotes = false;
  // A null text is read as empty, so it adds no arguments.
  const char* p = text ? text : "";
  while (*p) {
    if (*p == '\\') {
      // The whole run of backslashes is counted first because its length decides the result: three
      // before a quote give one backslash and a literal quote, two give one backslash and a quote
      // switch.
      size_t n = strspn(p, "\\");
      p += n;
      if (*p == '"') {
        arg.append(n / 2, '\\');
        if (n % 2)
          arg += '"';
        else
          inQuotes = !inQuotes;
        p++;
      } else {
        arg.append(n, '\\');
      }
      // An argument made only of backslashes still counts as started, even though it holds no
      // other characters.
      inArg = true;
    } else if (*p == '"') {
      inQuotes = !inQuotes;
      inArg = true;
      p++;
    } else if ((*p == ' ' || *p == '\t') && !inQuotes) {
      if (inArg) out.add(arg.c_str());
      arg.clear();
      inArg = false;
      p++;
    } else {
      arg += *p++;
      inArg = true;
    }
  }
  // An unclosed quote runs to the end of the text, and the argument is still added here.
  if (inArg) out.add(arg.c_str());
}

void appendQuotedArg(DString& commandLine, const char* arg) {
  if (!commandLine.empty()) commandLine.append(" ");
  const char* a = arg ? arg : "";
  // An empty argument must take the quoted path, or it would vanish when split again.
  if (*a && !strpbrk(a, " \t\n\"")) {
    commandLine.append(a);
    return;
  }
  std::string quoted = "\"";
  while (*a) {
    size_t n = strspn(a, "\\");
    a += n;
    if (*a == '"') {
      // The run is doubled so splitting gives n backslashes back, plus one more to make the quote
      // literal. For example, x\"y becomes "x\\\"y".
      quoted.append(2 * n + 1, '\\');
      quoted += '"';
      a++;
    } else if (!*a) {
      quoted.append(2 * n, '\\');  // the closing quote must stay a quote
    } else {
      quoted.append(n, '\\');
      quoted += *a++;
    }
  }
  quoted += '"';
  commandLine.append(quoted.c_str());
}

}  // namespace plat
