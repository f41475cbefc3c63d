// Probing the C library for locale support. Probes use locale objects
// (newlocale) rather than switching the process locale, so other threads
// never see a locale change.
#include "tqcore/base/loc/CLibLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <map>

#include "tqcore/base/loc/LocaleNames.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Mutex.h"

namespace loc {

namespace {

// A codeset spelling tried as "<base>.<codeset>", with the class recorded when the C library
// accepts it.
struct Candidate {
  const char* codeset;
  int codesetClass;
};

// Tried in this order; the first spelling the C library accepts wins.
const Candidate kUtf8Codesets[] = {
    {"UTF-8", CodesetUtf8}, {"utf-8", CodesetUtf8}, {"UTF8", CodesetUtf8}, {"utf8", CodesetUtf8}};
const Candidate kOtherCodesets[] = {
    {"ISO-8859-1", CodesetLatin1}, {"ISO8859-1", CodesetLatin1}, {"iso88591", CodesetLatin1},
    {"ISO-8859-15", CodesetLatin1}, {"ISO8859-15", CodesetLatin1}, {"US-ASCII", CodesetAscii}};

// Guards the cache and the probing in resolveLocale.
plat::Mutex& resolutionMutex() {
  static plat::Mutex mutex;
  return mutex;
}

// Guards only the process locale, so reading it does not wait on a resolution.
plat::Mutex& processLocaleMutex() {
  static plat::Mutex mutex;
  return mutex;
}

ResolvedLocale& processLocale() {
  static ResolvedLocale locale;
  return locale;
}

std::map<std::string, ResolvedLocale>& cache() {
  static std::map<std::string, ResolvedLocale> entries;
  return entries;
}

// Whether the C library has a locale of name for the categories of mask.
bool accepts(int mask, const char* name) {
  locale_t l = newlocale(mask, name, (locale_t)0);
  if (l == (locale_t)0) return false;
  freelocale(l);
  return true;
}

int classOf(std::string codeset) {
  std::string norm;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    // Drops '-' and '_' and lowercases, e.g. "ISO-8859-15" becomes "iso885915", which matches the
    // "iso88591" prefix and is Latin1, and "ANSI_X3.4-1968" becomes "ansix3.41968", which is
    // ASCII.
    norm += char(tolower((unsigned char)c));
  }
  if (norm == "utf8") return CodesetUtf8;
  if (norm.compare(0, 8, "iso88591") == 0) return CodesetLatin1;
  if (norm.find("ascii") != std::string::npos || norm == "isoir6" || norm == "646" ||
      norm.compare(0, 6, "iso646") == 0 || norm.compare(0, 8, "ansix3.4") == 0)
    return CodesetAscii;
  return CodesetUnknown;
}

// The codeset class of name's character handling; -1 when the C library
// does not know the name.
int probe(const std::string& name) {
  locale_t l = newlocale(LC_CTYPE_MASK, name.c_str(), (locale_t)0);
  if (l == (locale_t)0) return -1;
  std::string codeset = nl_langinfo_l(CODESET, l);
  freelocale(l);
  // An empty CODESET answer falls back to the codeset written in the name itself.
  if (codeset.empty()) codeset = splitLocaleName(name).codeset;
  return classOf(codeset);
}

template <size_t N>
bool tryCodesets(const Candidate (&candidates)[N], const std::string& base, const char* modifier,
                 ResolvedLocale& out) {
  for (const Candidate& candidate : candidates) {
    std::string name = base + "." + candidate.codeset;
    if (modifier) name += std::string("@") + modifier;
    // Acceptance is checked for LC_MESSAGES, not for LC_CTYPE as in probe.
    if (accepts(LC_MESSAGES_MASK, name.c_str())) {
      out.name = name;
      out.codesetClass = candidate.codesetClass;
      return true;
    }
  }
  return false;
}

}  // namespace

bool tryUtf8Codesets(const std::string& base, const char* modifier, ResolvedLocale& out) {
  return tryCodesets(kUtf8Codesets, base, modifier, out);
}

bool tryOtherCodesets(const std::string& base, const char* modifier, ResolvedLocale& out) {
  return tryCodesets(kOtherCodesets, base, modifier, out);
}

bool resolveLocale(const std::string& name, ResolvedLocale& out) {
  plat::MutexLock lock(resolutionMutex());
  auto cached = cache().find(name);
  if (cached != cache().end()) {
    out = cached->second;
    return true;
  }
  int cls = probe(name);
  // For "de_DE.ISO-8859-1@euro", base is "de_DE" and modifier is "euro", so the UTF-8 tries start
  // with "de_DE.UTF-8@euro".
  size_t baseEnd = name.find_first_of(".@");
  std::string base = name.substr(0, baseEnd);
  size_t at = name.find('@');
  std::string modifierText = at == std::string::npos ? std::string() : name.substr(at + 1);
  const char* modifier = at == std::string::npos ? nullptr : modifierText.c_str();

  ResolvedLocale result;
  bool ok = true;
  // A name that probes as unknown (-1) or CodesetUnknown skips the as-is cases and is only tried
  // with the listed codesets.
  if (cls == CodesetUtf8) {
    result.name = name;
    result.codesetClass = cls;
  } else if (tryUtf8Codesets(base, modifier, result)) {
  } else if (cls == CodesetLatin1 || cls == CodesetAscii) {
    result.name = name;
    result.codesetClass = cls;
  } else if (!tryOtherCodesets(base, modifier, result)) {
    ok = false;
  }
  // Failures are not cached, so an unsupported name is probed again on every call.
  if (!ok) return false;
  cache()[name] = result;
  out = result;
  return true;
}

bool resolveFirstSupported(const std::vector<std::string>& names, ResolvedLocale& out) {
  for (const std::string& name : names) {
    if (resolveLocale(name, out)) return true;
    logSrc().info("No OS support for locale \"%s\"", name.c_str());
  }
  return resolveLocale("C", out);
}

ResolvedLocale getProcessLocale() {
  plat::MutexLock lock(processLocaleMutex());
  return processLocale();
}

void setProcessLocale(const ResolvedLocale& locale) {
  plat::MutexLock lock(processLocaleMutex());
  processLocale() = locale;
}

void setProcessLocaleFromSystem(const std::vector<std::string>& names) {
  ResolvedLocale result;
  bool found = false;
  for (const std::string& name : names) {
    if (resolveLocale(name, result)) {
      found = true;
      break;
    }
    // After a name fails, its bare language in normal form is tried before the next name.
    std::string language = normalLocaleName(splitLocaleName(name).language, std::string());
    if (!language.empty() && resolveLocale(language, result)) {
      found = true;
      break;
    }
  }
  // With nothing found, the default ResolvedLocale ("C", CodesetUnknown) is set without being
  // resolved, unlike resolveFirstSupported, which resolves "C".
  if (!found) result = ResolvedLocale();
  setProcessLocale(result);
}

}  // namespace loc
