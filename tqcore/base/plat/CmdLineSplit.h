// Splitting a command line into arguments and quoting arguments into one,
// with the double-quote and backslash rules of the usual C runtime.
#pragma once

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

namespace plat {

// Appends the arguments of text to out. Outside quotes, runs of blanks and
// tabs separate arguments. n backslashes before a double quote give n/2
// backslashes, then a literal double quote when n is odd, or (n even) a
// switch into or out of quotes; other backslashes stay as they are. An
// argument opened by quotes exists even when empty: a "b c" d\"e "" gives
// a | b c | d"e | (empty).
void splitCommandLine(const char* text, CStrVector& out);

// Appends a blank when commandLine is not empty, then arg: as it is when it
// is not empty and holds no blank, tab, line feed or double quote; otherwise
// quoted so that splitCommandLine gives it back (a null arg counts as empty).
void appendQuotedArg(DString& commandLine, const char* arg);

}  // namespace plat
