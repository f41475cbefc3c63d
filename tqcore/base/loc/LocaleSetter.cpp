// Per-thread locale scopes.
#include "tqcore/base/loc/LocaleSetter.h"

#include <vector>

#include "tqcore/base/loc/CLibLocale.h"
#include "tqcore/base/loc/LocaleNames.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/LogSrc.h"

namespace loc {

namespace {

// The calling thread's innermost setter; each setter keeps the one it replaced in enclosing_,
// forming a chain.
thread_local LocaleSetter* thrInst = nullptr;

}  // namespace

LocaleSetter::LocaleSetter(const char* name)
    : codesetClass_(CodesetUnknown), enclosing_(thrInst), previous_((locale_t)0), made_((locale_t)0) {
  if (name && *name) {
    name_ = "C";
    asked_.reset(new std::string(name));
    logSrc().verbose("setting locale %s", name);
    thrInst = this;
    try {
      std::vector<std::string> names;
      parseLocaleList(name, names);
      ResolvedLocale resolved;
      resolveFirstSupported(names, resolved);
      name_ = resolved.name;
      codesetClass_ = resolved.codesetClass;
      transMap_.reset(new TransMap);
      Localize::instance()->updateTransMap(names, transMap_.get());
    } catch (...) {
      transMap_.reset();
      thrInst = enclosing_;
      throw;
    }
  } else {
    // An unnamed setter copies the locale in force; asked_ stays null, so currentLocaleText looks
    // past it.
    if (enclosing_) {
      name_ = enclosing_->name_;
      codesetClass_ = enclosing_->codesetClass_;
    } else {
      ResolvedLocale process = getProcessLocale();
      name_ = process.name;
      codesetClass_ = process.codesetClass;
    }
    thrInst = this;
  }
  // When newlocale fails, previous_ stays zero and the thread's locale is left as it was; the
  // destructor restores only when made_ is set.
  made_ = newlocale(LC_ALL_MASK, name_.c_str(), (locale_t)0);
  if (made_ != (locale_t)0) previous_ = uselocale(made_);
}

LocaleSetter::~LocaleSetter() {
  PLAT_ASSERT(thrInst == this);
  thrInst = enclosing_;
  if (asked_) logSrc().verbose("restoring locale");
  if (made_ != (locale_t)0) {
    // The thread goes back to its previous locale before the made one is freed, so it never uses a
    // freed locale.
    uselocale(previous_);
    freelocale(made_);
  }
  transMap_.reset();
}

plat::String currentLocaleText() {
  // Walks outward from the innermost setter, past the ones built without a name.
  for (LocaleSetter* s = thrInst; s; s = s->enclosing_)
    if (s->asked_) return plat::String(s->asked_->c_str());
  return Localize::instance()->localeListText();
}

ResolvedLocale currentOsLocale() {
  if (thrInst) {
    ResolvedLocale inForce;
    inForce.name = thrInst->name_;
    inForce.codesetClass = thrInst->codesetClass_;
    return inForce;
  }
  static const ResolvedLocale initial = [] {
    ResolvedLocale c;
    c.name = "C";
    c.codesetClass = 0;
    return c;
  }();
  return initial;
}

void wordWrap(plat::DString& text, int width, int indent) {
  // An unnamed setter, so the wrap runs in the locale of the enclosing setter, or the process
  // locale when there is none.
  LocaleSetter setter(nullptr);
  text.wordWrap(width, indent);
}

}  // namespace loc
