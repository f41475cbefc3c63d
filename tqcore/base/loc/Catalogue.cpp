// Registration of a component's built-in rows, grouped by language, and
// the list of the catalogues registered.
#include "tqcore/base/loc/Catalogue.h"

#include "tqcore/base/loc/Localize.h"

namespace loc {

namespace {

// Guarded by the loc mutex.
std::vector<CatalogueRows>& catalogues() {
  static std::vector<CatalogueRows> list;
  return list;
}

}  // namespace

int registerCatalogue(std::atomic<int>& callCount, const CatalogueEntry* entries, size_t count) {
  if (callCount.fetch_add(1) != 0) return 0;
  int added = 0;
  static const char* const languages[] = {"de", "es", "fr", "en", "pt"};
  Localize* localize = Localize::instance();
  plat::MutexLock lock(localize->mutex());
  catalogues().push_back(CatalogueRows{entries, count});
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

std::vector<CatalogueRows> registeredCatalogues() {
  plat::MutexLock lock(Localize::instance()->mutex());
  return catalogues();
}

}  // namespace loc
