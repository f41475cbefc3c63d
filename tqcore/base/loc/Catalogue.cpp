// Registration of a component's built-in rows, grouped by language.
#include "tqcore/base/loc/Catalogue.h"

#include "tqcore/base/loc/Localize.h"

namespace loc {

int registerCatalogue(std::atomic<int>& callCount, const CatalogueEntry* entries, size_t count) {
  if (callCount.fetch_add(1) != 0) return 0;
  int added = 0;
  static const char* const languages[] = {"de", "es", "fr", "en", "pt"};
  Localize* localize = Localize::instance();
  for (size_t lang = 0; lang < 5; ++lang) {
    for (size_t i = 0; i < count; ++i) {
      const CatalogueEntry& e = entries[i];
      const char* texts[] = {e.de, e.es, e.fr, e.en, e.pt};
      if (!texts[lang]) continue;
      localize->addBuiltInString(languages[lang], e.key, texts[lang]);
      ++added;
    }
  }
  return added;
}

}  // namespace loc
