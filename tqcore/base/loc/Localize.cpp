// The language table, the process and thread lookup maps, and lookups.
#include "tqcore/base/loc/Localize.h"

#include "tqcore/base/loc/CountTexts.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/LocaleNames.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"

namespace loc {

namespace {

// The calling thread's innermost thread map, null when it has none.
thread_local TransMap* thrInst = nullptr;

}  // namespace

// A function-local static, so the source is built on the first call whatever order the files'
// static initialisers run in.
plat::LogSrc& logSrc() {
  static plat::LogSrc src("Localize");
  return src;
}

namespace {

// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceLogSrc = logSrc();

}  // namespace

// The previous text is freed only when this row owned it. The new own flag then decides whether
// the destructor or a later setText frees t.
void Translation::setText(const char* t, bool own) {
  if (owned) delete[] text;
  text = t;
  owned = own;
}

// ---- TransMap ----

TransMap::TransMap(ProcessTag) : enclosing_(nullptr), threadMap_(false) {}

// current() is read before thrInst is overwritten, so enclosing_ is the previous thread map or the
// process map. Nested maps on one thread thus form a stack.
TransMap::TransMap() : enclosing_(current()), threadMap_(true) {
  thrInst = this;
}

// The process map never touched thrInst, so it has nothing to undo. When the enclosing map is the
// process map, thrInst goes back to null and current() falls back to the singleton.
TransMap::~TransMap() {
  if (!threadMap_) return;
  PLAT_ASSERT(thrInst == this);
  thrInst = enclosing_->threadMap_ ? enclosing_ : nullptr;
}

// thrInst is thread_local, so each thread sees only the maps it made itself.
TransMap* TransMap::current() {
  return thrInst ? thrInst : &Localize::instance()->processMap();
}

// keys_ compares with CStrLess, so a key matches by its bytes, not by its pointer.
Translation* TransMap::find(const char* key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : it->second;
}

// ---- Localize ----

Localize* Localize::instance() {
  static Localize localize;
  return &localize;
}

Localize::Localize()
    : processMap_(TransMap::ProcessTag()), lastKeyMap_(nullptr), listening_(false) {}

Localize::~Localize() {}

void Localize::addBuiltInString(const char* language, const char* key, const char* text) {
  using plat::isValidUtf8;
  const char* str = text;
  PLAT_ASSERT_MSG(isValidUtf8(str), "Bad UTF-8 in %s", key);
  plat::MutexLock lock(mutex_);
  // Consecutive rows of one language reuse the cached key map. The pointer stays valid because
  // std::map nodes never move when other languages are added.
  if (!lastKeyMap_ || lastLanguage_ != language) {
    lastKeyMap_ = &languages_[language];
    lastLanguage_ = language;
  }
  // emplace does nothing when the key is already present, so the first built-in text wins. The
  // text is stored borrowed (own false).
  lastKeyMap_->emplace(std::piecewise_construct, std::forward_as_tuple(key),
                       std::forward_as_tuple(text, false));
}

void Localize::addPoString(const char* locale, const char* key, const char* text) {
  plat::MutexLock lock(mutex_);
  KeyMap& keys = languages_[locale];
  // A null text is stored as an empty string.
  char* copy = plat::strDup(text ? text : "");
  auto it = keys.find(key);
  if (it == keys.end()) {
    keys.emplace(std::piecewise_construct, std::forward_as_tuple(key),
                 std::forward_as_tuple(copy, true));
  } else {
    Translation& row = it->second;
    // The old owned text goes to retired_ instead of being freed, so a pointer that translate
    // handed out earlier stays readable. A borrowed built-in text is just dropped.
    if (row.owned) retired_.emplace_back(row.text);
    row.text = copy;
    row.owned = true;
    // The next lookup decides raw or formatted afresh, and a formatted use rewrites "%%" in the
    // new text.
    row.state = TR_UNUSED;
  }
}

const char* Localize::findRow(const char* language, const char* key) {
  plat::MutexLock lock(mutex_);
  auto lang = languages_.find(language);
  if (lang == languages_.end()) return nullptr;
  auto row = lang->second.find(key);
  return row == lang->second.end() ? nullptr : row->second.text;
}

std::vector<std::string> Localize::getLocales() {
  plat::MutexLock lock(mutex_);
  return locales_;
}

void Localize::updateTransMap(const std::vector<std::string>& names, TransMap* map) {
  plat::MutexLock lock(mutex_);
  if (!map) map = TransMap::current();
  std::vector<std::string> chain = expandLocaleChain(names);
  bool loadedNew = false;
  for (const std::string& name : chain) {
    // insert fails for a name already in loaded_, so each name loads at most once until setPoDirs
    // forgets the set. A name whose files added nothing still counts as loaded.
    if (!loaded_.insert(name).second) continue;
    if (loadLocale(name)) loadedNew = true;
  }
  if (!loadedNew && chain == map->chain_) return;

  map->chain_ = chain;
  logSrc().verbose("Updating %s TransMap with locales:", map->threadMap_ ? "thread" : "process");
  for (const std::string& name : chain) logSrc().verbose(" %s", name.c_str());
  map->keys_.clear();
  // emplace keeps the first key seen, so earlier names win. With chain ["fr_CA", "fr"], a key held
  // by both maps to the fr_CA row. The entries point into languages_, whose nodes stay put.
  for (const std::string& name : chain) {
    auto lang = languages_.find(name);
    if (lang == languages_.end()) continue;
    for (auto& row : lang->second) map->keys_.emplace(row.first.c_str(), &row.second);
  }
}

// ---- Lookup ----

namespace {

// The text of t for a use with raw; the first formatted use rewrites "%%"
// to "%" for good.
const char* useTranslation(Translation& t, const char* key, int rawArg) {
  bool raw = rawArg != 0;
  // The first use fixes the mode. A formatted first use of a text holding '%' runs it once through
  // formatArgs with no arguments, e.g. "50%%" becomes "50%", and the row then owns the result.
  if (t.state == TR_UNUSED) {
    t.state = raw ? TR_RAW : TR_FORMATTED;
    if (!raw && strchr(t.text, '%')) {
      plat::String formatted = formatArgs(t.text, FormatArgs());
      t.setText(formatted.release(), true);
    }
  }
  TranslationState state = t.state;
  PLAT_ASSERT_MSG((raw == (state == TR_RAW)), "Can't use same string as both raw and formatted - %s", key);
  return t.text;
}

}  // namespace

plat::String Localize::localeListText() {
  plat::MutexLock lock(mutex_);
  std::string text;
  for (const std::string& name : locales_) {
    if (!text.empty()) text += ':';
    text += name;
  }
  // Example: ["fr_CA", "fr"] gives "fr_CA:fr".
  return locales_.empty() ? plat::String() : plat::String(text.c_str());
}

const char* Localize::translatePlural(const char* key, uint32_t count, const char* sourcePath, int line) {
  plat::MutexLock lock(mutex_);
  for (const std::string& name : TransMap::current()->chain()) {
    auto lang = languages_.find(name);
    // Example: "fr_CA.UTF-8" is tried as "fr", cut at the first of '_', '-', '.' or '@'.
    // pluralCategory still gets the full name.
    if (lang == languages_.end()) lang = languages_.find(name.substr(0, name.find_first_of("_-.@")));
    if (lang == languages_.end()) continue;
    char pluralKey[256];
    // Key "files" becomes "files_" followed by the category, e.g. "files_sing". The result must
    // fit the 256-byte buffer.
    plat::bufFormat(pluralKey, "%s_%s", key, pluralCategory(name.c_str(), count));
    auto row = lang->second.find(pluralKey);
    // Plural texts are always used raw.
    if (row != lang->second.end()) return useTranslation(row->second, pluralKey, 1);
  }
  logSrc().error("Missing plural translation for \"%s\" (%s:%d)", key, sourcePath, line);
  return key;
}

const char* translate(const char* key, const char* sourcePath, int line, int raw) {
  Localize* localize = Localize::instance();
  // The lock covers useTranslation too, since it may rewrite the row's text and state.
  plat::MutexLock lock(localize->mutex());
  Translation* t = TransMap::current()->find(key);
  if (t) return useTranslation(*t, key, raw);
  if (sourcePath)
    logSrc().error("Missing translation for \"%s\" (%s:%d)", key, sourcePath, line);
  else
    logSrc().error("Missing translation for \"%s\"", key);
  // The caller always gets something to show: the key itself.
  return key;
}

const char* tryTranslate(const char* key, int raw) {
  Localize* localize = Localize::instance();
  plat::MutexLock lock(localize->mutex());
  Translation* t = TransMap::current()->find(key);
  return t ? useTranslation(*t, key, raw) : nullptr;
}

}  // namespace loc
