// Locale name handling: splitting, normal form, lists and chains.
#include "tqcore/base/loc/LocaleNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace loc {

namespace {

// One table entry; the table must stay sorted by language because defaultTerritory searches it
// with std::lower_bound.
struct DefaultTerritory {
  const char* language;
  const char* territory;
};

// Sorted by language for the binary search.
const DefaultTerritory kDefaultTerritories[] = {
    {"af", "ZA"}, {"be", "BY"}, {"bg", "BG"}, {"ca", "ES"}, {"cs", "CZ"}, {"da", "DK"},
    {"de", "DE"}, {"dz", "BT"}, {"el", "GR"}, {"en", "US"}, {"es", "ES"}, {"et", "EE"},
    {"fa", "IR"}, {"fi", "FI"}, {"fo", "FO"}, {"fr", "FR"}, {"ga", "IE"}, {"gu", "IN"},
    {"he", "IL"}, {"hi", "IN"}, {"hr", "HR"}, {"hu", "HU"}, {"hy", "AM"}, {"is", "IS"},
    {"it", "IT"}, {"iu", "CA"}, {"ja", "JP"}, {"ka", "GE"}, {"ko", "KR"}, {"lt", "LT"},
    {"lv", "LV"}, {"mk", "MK"}, {"mr", "IN"}, {"mt", "MT"}, {"nb", "NO"}, {"ne", "NP"},
    {"nl", "NL"}, {"nn", "NO"}, {"pl", "PL"}, {"pt", "BR"}, {"ro", "RO"}, {"ru", "RU"},
    {"sk", "SK"}, {"sl", "SI"}, {"sr", "RS"}, {"sv", "SE"}, {"th", "TH"}, {"to", "TO"},
    {"tr", "TR"}, {"uk", "UA"}, {"ur", "PK"}, {"uz", "UZ"}, {"vi", "VN"}, {"zh", "CN"},
};

// Splits text at ':' into its elements (empty ones included).
std::vector<std::string> splitList(const char* text) {
  std::vector<std::string> out;
  // Null text gives no elements, while "" gives one empty element and "de::fr" gives "de", "" and
  // "fr"; callers skip the empty ones.
  if (!text) return out;
  const char* p = text;
  for (;;) {
    const char* colon = strchr(p, ':');
    out.emplace_back(p, colon ? colon - p : strlen(p));
    if (!colon) break;
    p = colon + 1;
  }
  return out;
}

bool isLetters(const std::string& s, size_t maxLen) {
  if (s.empty() || s.size() > maxLen) return false;
  // Each byte is read as unsigned char, so bytes above 127 reach isalpha as non-negative values.
  for (unsigned char c : s)
    if (!isalpha(c)) return false;
  return true;
}

bool isCodeset(const std::string& s) {
  if (s.empty() || s.size() > 16) return false;
  for (unsigned char c : s)
    if (!isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

}  // namespace

// For "de-AT.UTF-8@euro": the first of "_-.@" is "-" at 2, so language is "de"; the territory runs
// to "." at 5, giving "AT"; the codeset runs to "@", giving "UTF-8"; the modifier is "euro".
LocaleParts splitLocaleName(const std::string& name) {
  LocaleParts parts;
  size_t end = name.find_first_of("_-.@");
  parts.language = name.substr(0, end);
  if (end == std::string::npos) return parts;
  // Only a codeset directly after the language leaves "." here, which sanitiseLocaleList relies on
  // to keep a codeset.
  parts.languageEnd = name[end];
  size_t pos = end;
  if (name[pos] == '_' || name[pos] == '-') {
    size_t terrEnd = name.find_first_of(".@", pos + 1);
    parts.territory = name.substr(pos + 1, terrEnd == std::string::npos ? std::string::npos
                                                                         : terrEnd - pos - 1);
    pos = terrEnd;
  }
  // pos is npos when the territory ran to the end of the name, so the index is only read after
  // this check.
  if (pos != std::string::npos && name[pos] == '.') {
    size_t csEnd = name.find('@', pos + 1);
    parts.hasCodeset = true;
    parts.codeset = name.substr(pos + 1, csEnd == std::string::npos ? std::string::npos
                                                                     : csEnd - pos - 1);
    pos = csEnd;
  }
  if (pos != std::string::npos && name[pos] == '@') {
    parts.hasModifier = true;
    parts.modifier = name.substr(pos + 1);
  }
  return parts;
}

// A binary search with strcmp over the sorted table.
const char* defaultTerritory(const std::string& language) {
  const DefaultTerritory* begin = kDefaultTerritories;
  const DefaultTerritory* end = begin + sizeof kDefaultTerritories / sizeof kDefaultTerritories[0];
  const DefaultTerritory* it = std::lower_bound(
      begin, end, language,
      [](const DefaultTerritory& e, const std::string& l) { return strcmp(e.language, l.c_str()) < 0; });
  // lower_bound gives the first entry not less than language, so an absent code such as "eo" lands
  // on "es" and the equality test rejects it.
  return it != end && language == it->language ? it->territory : nullptr;
}

// The territory is used as given, with no change of case.
std::string normalLocaleName(const std::string& language, const std::string& territory) {
  if (language.empty()) return std::string();
  if (!territory.empty()) return language + "_" + territory;
  const char* def = defaultTerritory(language);
  return def ? language + "_" + def : language;
}

void parseLocaleList(const char* text, std::vector<std::string>& list, const char* refLanguage,
                     const char* refTerritory) {
  for (const std::string& element : splitList(text)) {
    LocaleParts parts = splitLocaleName(element);
    // Elements such as "_US", ".utf8", "@x" or "" have an empty language and add nothing; codeset
    // and modifier are never kept.
    if (parts.language.empty()) continue;
    std::string territory = parts.territory;
    // The reference territory applies only when it is non-empty and only to elements with no
    // territory of their own.
    if (territory.empty() && refLanguage && refTerritory && *refTerritory &&
        parts.language == refLanguage)
      territory = refTerritory;
    list.push_back(normalLocaleName(parts.language, territory));
  }
}

// Duplicates are kept and names are not normalised: "de-AT" stays as it is and is followed by
// "de".
std::vector<std::string> expandLocaleChain(const std::vector<std::string>& names) {
  std::vector<std::string> chain;
  for (const std::string& name : names) {
    chain.push_back(name);
    LocaleParts parts = splitLocaleName(name);
    if (!parts.territory.empty()) chain.push_back(parts.language);
  }
  chain.push_back("en_US");
  chain.push_back("en");
  return chain;
}

bool languageFromEnvironment(const char* referenceLocale, std::vector<std::string>& list) {
  const char* value = getenv("LANGUAGE");
  if (!value || !*value) return false;
  // A null reference is taken as "", so no element gets a reference territory.
  LocaleParts ref = splitLocaleName(referenceLocale ? referenceLocale : "");
  parseLocaleList(value, list, ref.language.c_str(), ref.territory.c_str());
  // The test is on the whole list, so entries already in it before the call also make this true.
  return !list.empty();
}

plat::String sanitiseLocaleList(const char* text, int maxCount, bool dropCodeset) {
  std::string out;
  int kept = 0;
  for (const std::string& element : splitList(text)) {
    LocaleParts parts = splitLocaleName(element);
    if (!isLetters(parts.language, 16)) continue;
    // The limit is checked only after the language test, so skipped elements do not use up
    // maxCount; a maxCount of 0 or less gives null.
    if (kept >= maxCount) break;
    std::string clean = parts.language;
    // A territory that fails the test is dropped but the language kept: "de_D3" gives "de".
    if (isLetters(parts.territory, 16)) clean += "_" + parts.territory;
    // A codeset after a territory is never kept: "de_DE.UTF-8" gives "de_DE".
    if (parts.languageEnd == '.' && !dropCodeset && isCodeset(parts.codeset))
      clean += "." + parts.codeset;
    // The separator goes before every element but the first.
    if (kept++) out += ":";
    out += clean;
  }
  return kept ? plat::String(out.c_str()) : plat::String();
}

}  // namespace loc
