// loc::LocaleSetter: a scope in which the calling thread uses a C-library
// locale of its own (uselocale) and, when named, message lookups in the
// named languages. Setters of one thread nest and end innermost first.
//   { loc::LocaleSetter german("de_DE"); ... }  // German texts on this thread
#pragma once

#include <locale.h>

#include <memory>
#include <string>

#include "tqcore/base/loc/CLibLocale.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

namespace loc {

class TransMap;

class LocaleSetter : public plat::NonCopyable {
public:
  // Null or empty name: the thread takes the locale of its innermost setter,
  // else the process C-library locale. A name (a ":"-separated list) makes
  // the first element the C library supports the thread's locale ("C" when
  // none is) and the thread's lookups follow the named languages, ending in
  // "en_US" and "en".
  explicit LocaleSetter(const char* name);
  // Must be the thread's innermost setter (fatal assertion "thrInst ==
  // this"); restores the thread's previous locale and lookups.
  ~LocaleSetter();

  // The C-library locale name in force and its codeset class.
  const std::string& getName() const { return name_; }
  int getCodesetClass() const { return codesetClass_; }

private:
  friend plat::String currentLocaleText();
  friend ResolvedLocale currentOsLocale();

  std::string name_;
  int codesetClass_;
  std::unique_ptr<std::string> asked_;
  LocaleSetter* enclosing_;
  std::unique_ptr<TransMap> transMap_;
  locale_t previous_;
  locale_t made_;
};

// The name asked for by the calling thread's innermost setter that was
// given one, else Localize::localeListText() (null when that is empty).
plat::String currentLocaleText();

// The C-library locale in force on the calling thread: that of its
// innermost setter, else the name "C" with codeset class 0 (a thread
// without a setter runs in the C library's default locale).
ResolvedLocale currentOsLocale();

// text.wordWrap(width, indent) with display widths measured in the process
// C-library locale.
void wordWrap(plat::DString& text, int width, int indent);

}  // namespace loc
