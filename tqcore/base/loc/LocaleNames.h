// Locale names ("de_AT.UTF-8@euro"): splitting, the normal form with the
// default territories ("fr" gives "fr_FR"), lists separated by ":", the
// fallback chain that lookups follow, and cleaning of lists for other
// programs.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/String.h"

namespace loc {

// The pieces of a locale name: language up to the first of "_-.@"; after
// "_" or "-", the territory up to the next "." or "@"; after ".", the
// codeset up to "@"; after "@", the modifier.
struct LocaleParts {
  std::string language;
  std::string territory;
  std::string codeset;
  std::string modifier;
  // The character that ended the language (0 at the end of the name).
  char languageEnd = 0;
  bool hasCodeset = false;
  bool hasModifier = false;
};
LocaleParts splitLocaleName(const std::string& name);

// The default territory of a language ("de" gives "DE"), null when the
// language has none.
const char* defaultTerritory(const std::string& language);

// language "_" territory; without a territory, the language's default one,
// or the bare language when it has none. "" for an empty language.
std::string normalLocaleName(const std::string& language, const std::string& territory);

// Appends each ":"-separated element of text in normal form; elements with
// an empty language give nothing. An element without a territory whose
// language is refLanguage takes refTerritory instead of the default.
void parseLocaleList(const char* text, std::vector<std::string>& list,
                     const char* refLanguage = nullptr, const char* refTerritory = nullptr);

// Each name, followed by its bare language when it has a territory, then
// "en_US" and "en": ["fr_FR"] gives ["fr_FR", "fr", "en_US", "en"].
std::vector<std::string> expandLocaleChain(const std::vector<std::string>& names);

// Reads "LANGUAGE": unset or empty gives false. Otherwise appends its
// elements (parseLocaleList, with referenceLocale's language and territory
// as the reference) and returns whether list is then non-empty.
bool languageFromEnvironment(const char* referenceLocale, std::vector<std::string>& list);

// A clean form of a ":"-separated list: elements whose language is not 1 to
// 16 letters are skipped; at most maxCount elements are kept, each as
// language, "_" territory (1 to 16 letters), and only directly after the
// language and unless dropCodeset, "." codeset (1 to 16 letters, digits,
// "-", "_"); modifiers never. Null when nothing remains.
// sanitiseLocaleList("de_DE.UTF-8:fr.UTF-8@euro:x1:en", 2, false) gives "de_DE:fr.UTF-8".
plat::String sanitiseLocaleList(const char* text, int maxCount, bool dropCodeset);

}  // namespace loc
