// Built-in message catalogues: a component lists its keys with the text in
// each of the five built-in languages and registers them once, from a
// registration function of its own:
//   static const loc::CatalogueEntry kRows[] = {
//     {"plat_bad_argument", "Ungültiges Argument '%S'.", "...", "...", "Bad argument '%S'.", "..."},
//   };
//   intptr_t addPlatTranslations(intptr_t word) {
//     static std::atomic<int> calls{0};
//     loc::registerCatalogue(calls, kRows);
//     return word;
//   }
// loc keeps the list of the catalogues registered, so that one check can
// read every catalogue a program holds.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace loc {

// One key with its texts; the texts are referenced for the whole run, so
// they must be constants. A null text leaves that language without a row
// (English then fills the gap).
struct CatalogueEntry {
  const char* key;
  const char* de;
  const char* es;
  const char* fr;
  const char* en;
  const char* pt;
};

// Adds the rows of entries to loc::Localize, language by language in the
// order "de", "es", "fr", "en", "pt", on the first call with callCount only
// (the counter is incremented by every call). Answers the number of texts
// added: 0 on every later call.
int registerCatalogue(std::atomic<int>& callCount, const CatalogueEntry* entries, size_t count);

template <size_t N>
int registerCatalogue(std::atomic<int>& callCount, const CatalogueEntry (&entries)[N]) {
  return registerCatalogue(callCount, entries, N);
}

// The rows of one registered catalogue.
struct CatalogueRows {
  const CatalogueEntry* entries;
  size_t count;
};

// Every catalogue registered so far, in the order of registration, each
// once. A program registers its catalogues from static initialisers, so in
// main this lists all that the program links.
std::vector<CatalogueRows> registeredCatalogues();

}  // namespace loc
