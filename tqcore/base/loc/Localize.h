// Message lookup: the process-wide loc::Localize that holds every language's
// rows, the per-thread loc::TransMap that lookups consult, and
// loc::translate / loc::tryTranslate. Components register their built-in
// rows through Catalogue.h; texts with arguments go through FormatArgs.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Mutex.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace plat {
class LogSrc;
}

namespace loc {

// The "Localize" log source of this layer.
plat::LogSrc& logSrc();

// How a stored text was first used; a key keeps one use for the whole run.
enum TranslationState { TR_UNUSED, TR_RAW, TR_FORMATTED };

// One stored text. Built-in texts are borrowed from their catalogue and
// never copied; texts read from files (or rewritten on first formatted use)
// are owned.
struct Translation : plat::NonCopyable {
  Translation(const char* t, bool own) : text(t), owned(own), state(TR_UNUSED) {}
  ~Translation() { if (owned) delete[] text; }
  // Replaces the text, freeing an owned previous one.
  void setText(const char* t, bool own);

  const char* text;
  bool owned;
  TranslationState state;
};

// Orders C strings by their bytes.
struct CStrLess {
  bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// The key-to-text map that lookups consult, built for one fallback chain.
// There is one process map; a named LocaleSetter makes a thread map for its
// own thread, which is current there until it ends.
class TransMap : public plat::NonCopyable {
public:
  // A thread map: empty, enclosing the calling thread's current map, and
  // made current on this thread.
  TransMap();
  // Must run on the same thread while the map is still current (fatal
  // assertion "thrInst == this"); the enclosing map becomes current again.
  ~TransMap();

  // The calling thread's innermost thread map, else the process map.
  static TransMap* current();

  // The chain the map was last built for.
  const std::vector<std::string>& chain() const { return chain_; }
  // The translation of key, or null.
  Translation* find(const char* key) const;
  bool isThreadMap() const { return threadMap_; }

private:
  friend class Localize;
  struct ProcessTag {};
  explicit TransMap(ProcessTag);

  TransMap* enclosing_;
  std::map<const char*, Translation*, CStrLess> keys_;
  std::vector<std::string> chain_;
  bool threadMap_;
};

class Localize : public plat::ParameterChangedCallback {
public:
  // The singleton, built on first use; never null.
  static Localize* instance();
  ~Localize() override;

  // Adds a built-in row. text must be valid UTF-8 (fatal assertion
  // "isValidUtf8(str)" otherwise) and must outlive the process; it is not
  // copied. A key already present for the language keeps its first text.
  void addBuiltInString(const char* language, const char* key, const char* text);
  // Adds or replaces a row read from a file: the text is copied and owned,
  // and the row counts as not yet used. A replaced owned text is kept until
  // exit, since other threads may still hold it from translate.
  void addPoString(const char* locale, const char* key, const char* text);

  // Called once at start-up: listens to changes of "Locale", then does what
  // setPoDirs does.
  void init(const std::vector<std::string>& poDirs);
  // Replaces the directories searched for translation files, forgets which
  // locales were loaded and recomputes the languages.
  void setPoDirs(const std::vector<std::string>& poDirs);
  // A change of "Locale" recomputes the languages.
  void parameterChanged(plat::ConfigParameter* parameter, int priority) override;

  // Brings map (null: the calling thread's current one) up to date with the
  // fallback chain of names, loading translation files of names not loaded
  // before.
  void updateTransMap(const std::vector<std::string>& names, TransMap* map = nullptr);

  // The current locale list (a copy).
  std::vector<std::string> getLocales();
  // The current locale list joined with ":"; null when it is empty.
  plat::String localeListText();

  // The text of the plural form of key for count (key + "_sing" or
  // "_many", as pluralCategory chooses for each name of the calling thread's
  // chain), used raw; a name absent from the table is looked up by its
  // language alone. With no such row: logs "Missing plural translation for
  // "<key>" (<sourcePath>:<line>)" and returns key.
  const char* translatePlural(const char* key, uint32_t count, const char* sourcePath, int line);
  // The text of key in language exactly (no fallback), or null.
  const char* findRow(const char* language, const char* key);

  // The recursive mutex that guards the tables and every TransMap.
  plat::Mutex& mutex() { return mutex_; }
  TransMap& processMap() { return processMap_; }

private:
  Localize();
  typedef std::map<std::string, Translation> KeyMap;

  // Recomputes the locale list, the C-library locale and the process map.
  void recomputeLocales();
  // Loads the files of one locale name; true when rows were added.
  bool loadLocale(const std::string& name);

  plat::Mutex mutex_;
  std::map<std::string, KeyMap> languages_;
  std::vector<std::string> locales_;
  std::vector<std::string> poDirs_;
  std::set<std::string> loaded_;
  TransMap processMap_;
  // The key map of the previous built-in row's language.
  std::string lastLanguage_;
  KeyMap* lastKeyMap_;
  bool listening_;
  std::string loggedLocales_;
  // Owned texts that a reload replaced, freed at exit only.
  std::vector<std::unique_ptr<const char[]>> retired_;
};

// The text of key in the current language (never null; valid while the
// tables live). A key no language holds logs "Missing translation for
// "<key>" (<sourcePath>:<line>)" and gives key itself. raw is nonzero when
// the caller expands the text with formatArgs; a key must always be used
// the same way (fatal assertion otherwise). A text used formatted has "%%"
// turned into "%" once, for good.
const char* translate(const char* key, const char* sourcePath, int line, int raw);
// As translate, but a missing key gives null and logs nothing.
const char* tryTranslate(const char* key, int raw);

}  // namespace loc

// The text of key for showing as it stands / for expanding with formatArgs.
#define LOC_TR(key) ::loc::translate((key), __FILE__, __LINE__, 0)
#define LOC_TR_RAW(key) ::loc::translate((key), __FILE__, __LINE__, 1)
