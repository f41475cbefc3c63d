// The one check of message catalogues, for every catalogue a program holds
// (tests/Catalogues_test.cpp) and for rows of a test's own
// (tqcore/base/loc/Catalogue_test.cpp). Directives are read by the
// formatter's own scanner, loc::directivesOf.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/base/loc/FormatArgs.h"

namespace testsupport {

// The directives of text, sorted, as one line: "%1$S %2$D", a bad one
// marked ("bad:%d").
inline std::string sortedDirectives(const char* text) {
  std::vector<loc::Directive> found = loc::directivesOf(text);
  std::sort(found.begin(), found.end());
  std::string line;
  for (const loc::Directive& d : found) {
    if (!line.empty()) line += ' ';
    line += (d.bad ? "bad:" : "") + d.text;
  }
  return line;
}

// The faults of catalogues, one line each, "" when there are none: a key
// registered twice; a language without a text, or with an empty one; a
// directive formatArgs refuses whatever the arguments; a text whose
// directives differ from its English text's. The directives are compared
// as a multiset: numbered directives may come in any order in a language,
// and "%S" takes the only argument wherever it stands.
//   {"k", "%1$D", ..., "%1$S" (en), ...} gives "k de: directives "%1$D", English "%1$S""
inline std::vector<std::string> catalogueFaults(const std::vector<loc::CatalogueRows>& catalogues) {
  static const char* const languages[] = {"de", "es", "fr", "en", "pt"};
  std::vector<std::string> faults;
  std::set<std::string> keys;
  for (const loc::CatalogueRows& catalogue : catalogues) {
    for (size_t i = 0; i < catalogue.count; i++) {
      const loc::CatalogueEntry& row = catalogue.entries[i];
      std::string key = row.key ? row.key : "(null key)";
      if (!keys.insert(key).second) faults.push_back(key + ": registered twice");
      const char* texts[] = {row.de, row.es, row.fr, row.en, row.pt};
      std::string english = row.en ? sortedDirectives(row.en) : "";
      for (size_t lang = 0; lang < 5; lang++) {
        std::string where = key + " " + languages[lang] + ": ";
        const char* text = texts[lang];
        if (!text || !*text) {
          faults.push_back(where + "no text");
          continue;
        }
        std::string found = sortedDirectives(text);
        if (found.find("bad:") != std::string::npos)
          faults.push_back(where + "a directive formatArgs refuses: \"" + found + "\"");
        else if (row.en && found != english)
          faults.push_back(where + "directives \"" + found + "\", English \"" + english + "\"");
      }
    }
  }
  return faults;
}

}  // namespace testsupport
