/*
 * Builds the User-Agent text from the application name, the display version, the operating system
 * version and the first locale. It also reads parts back out of such a text by searching for fixed
 * marks.
 */
#include "tqcore/base/http/UserAgent.h"

#include <cstring>
#include <string>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/SysInfo.h"
#include "tqcore/base/plat/Regex.h"
#include "tqcore/base/tqutil/Usage.h"

namespace http {

namespace {

const size_t MaxLocaleName = 64;

plat::String prefixBefore(const char* ua, const char* mark) {
  // A null ua, a missing mark or a mark at its very start gives a null string.
  const char* at = ua ? strstr(ua, mark) : nullptr;
  if (!at || at == ua)
    return plat::String();
  return plat::String(ua, int(at - ua));
}

}  // namespace

plat::String userAgentProduct() {
  std::string product = os::AppInfo::getApp();
  const char* version = tqutil::productVersion.get();
  if (version && *version) {
    // strcspn stops at the first blank or 'd': "2.2.1d4" keeps "2.2.1".
    size_t n = strcspn(version, " d");
    product += "/" + std::string(version, n);
  }
  return plat::String(product.c_str());
}

plat::String userAgentPlatform() {
  const os::OsVersion& v = os::getOsVersion();
  return plat::String::format("Macintosh Mac OS X %d.%d.%d", v.major, v.minor, v.patch);
}

plat::String userAgent() {
  std::vector<std::string> locales = loc::Localize::instance()->getLocales();
  std::string locale = locales.empty() ? "" : locales.front();
  if (locale.empty() || locale.size() > MaxLocaleName)
    locale = "en_US";
  return plat::String::format("%s (%s; %s)", userAgentProduct().str(), userAgentPlatform().str(),
                              locale.c_str());
}

plat::String userAgentProductToken(const char* ua) {
  return prefixBefore(ua, " (");
}

plat::String userAgentProductName(const char* ua) {
  return prefixBefore(ua, "/");
}

plat::String userAgentLocale(const char* ua) {
  // Compiled once; the group takes a word with one optional "-" or "_" part before ")", such as
  // "pt-BR".
  static plat::RegexPtr re = plat::Regex::compile(";\\s*(\\w+(?:[-_]\\w+)?)\\)");
  return plat::Regex::extractGroup(re.get(), ua ? ua : "");
}

}  // namespace http
