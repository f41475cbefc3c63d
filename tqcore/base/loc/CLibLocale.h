// The C-library side of language selection: which locale names the C
// library supports (trying UTF-8 codesets first), with a cache, and the
// process's chosen C-library locale that LocaleSetter hands to threads.
#pragma once

#include <string>
#include <vector>

namespace loc {

// The character set of a C-library locale.
enum CodesetClass { CodesetUnknown = 0, CodesetUtf8 = 1, CodesetLatin1 = 2, CodesetAscii = 3 };

// A locale name the C library accepted, with its codeset class.
struct ResolvedLocale {
  std::string name = "C";
  int codesetClass = CodesetUnknown;
};

// Resolves name for the C library: a UTF-8 locale is taken as it is; else
// the name with a UTF-8 codeset ("de_DE" may give "de_DE.UTF-8"); else an
// ISO-8859-1 or ASCII locale as it is; else the name with such a codeset.
// False when the C library supports none of them. Results are cached.
bool resolveLocale(const std::string& name, ResolvedLocale& out);

// Resolves names in order up to the first supported one; each unsupported
// one logs "No OS support for locale "<name>"". With none supported, "C" is
// resolved. Returns whether the last resolution succeeded.
bool resolveFirstSupported(const std::vector<std::string>& names, ResolvedLocale& out);

// Tries base "." codeset ("@" modifier when not null) for the UTF-8 codeset
// names / for the ISO-8859 and ASCII names, in order; true at the first the
// C library accepts, with out holding that name and its class.
bool tryUtf8Codesets(const std::string& base, const char* modifier, ResolvedLocale& out);
bool tryOtherCodesets(const std::string& base, const char* modifier, ResolvedLocale& out);

// The process C-library locale ("C", class 0 until languages are chosen).
ResolvedLocale getProcessLocale();
void setProcessLocale(const ResolvedLocale& locale);

// Sets the process locale from the system's languages: the first name the C
// library supports, trying each name's bare language in normal form when
// the name fails ("en_GB" falls back to "en_US"); "C" when none works.
void setProcessLocaleFromSystem(const std::vector<std::string>& names);

}  // namespace loc
