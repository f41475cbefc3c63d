// Choosing the languages: the "Locale" setting or the system's languages,
// the C-library locale that goes with them, and the process lookup map.
#include <string>
#include <vector>

#include "tqcore/base/loc/CLibLocale.h"
#include "tqcore/base/loc/LocaleNames.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/loc/SystemLanguages.h"
#include "tqcore/base/loc/Translations.h"
#include "tqcore/base/plat/LogSrc.h"

namespace loc {

namespace {

intptr_t registered = registerTranslations(0);

plat::StringParameter& localeParam() {
  static plat::StringParameter param("Locale", plat::DescKey("loc_param_locale"), "");
  return param;
}

// Built with the other parameters, before main, so that the command line
// and configuration files can set it.
plat::StringParameter& localeParamAtStart = localeParam();

std::string join(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& name : list) {
    if (!text.empty()) text += ":";
    text += name;
  }
  return text;
}

}  // namespace

void Localize::init(const std::vector<std::string>& poDirs) {
  {
    plat::MutexLock lock(mutex_);
    if (!listening_) {
      localeParam().addListener(this);
      listening_ = true;
    }
  }
  setPoDirs(poDirs);
}

void Localize::setPoDirs(const std::vector<std::string>& poDirs) {
  {
    plat::MutexLock lock(mutex_);
    poDirs_ = poDirs;
    loaded_.clear();
  }
  recomputeLocales();
}

void Localize::parameterChanged(plat::ConfigParameter* parameter, int) {
  if (parameter == &localeParam()) recomputeLocales();
}

void Localize::recomputeLocales() {
  plat::String value = localeParam().getValueStr();
  std::vector<std::string> list;
  if (!value.empty()) {
    parseLocaleList(value.str(), list);
  } else {
    appendSystemLanguages(list);
    setProcessLocaleFromSystem(list);
  }
  list.push_back("en_US");
  {
    plat::MutexLock lock(mutex_);
    locales_ = list;
  }
  setAppLanguages(list);
  if (!value.empty()) {
    ResolvedLocale resolved;
    resolveFirstSupported(list, resolved);
    setProcessLocale(resolved);
  }
  updateTransMap(list, &processMap_);

  std::string text = join(list);
  plat::MutexLock lock(mutex_);
  if (text != loggedLocales_) {
    logSrc().info("Locales %s", text.c_str());
    loggedLocales_ = text;
  }
}

}  // namespace loc
