// The system proxy settings of this platform: an injected dictionary, a
// settings file, or the proxy environment variables.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CFNetwork/CFNetworkStandIn.h"
#include "CFNetwork/CFProxySupport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFStandInFile.h"
#include "CoreFoundation/CFString.h"

namespace {

// Guards injected and settingsFile. CFNetworkCopySystemProxySettings holds it only while it reads
// them, so file parsing and environment lookups run outside the lock.
std::mutex settingsMutex;
// While non-null, this holds a reference of its own, which CFNetworkStandInSetSystemProxySettings
// releases when it replaces the dictionary.
CFDictionaryRef injected = nullptr;
// An empty path means no settings file, so the environment is consulted instead.
std::string settingsFile;

// Strips whitespace from both ends. For an all-space string the second loop stops at b, giving "".
// The unsigned char cast keeps negative chars out of isspace.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace((unsigned char) s[b])) b++;
  while (e > b && isspace((unsigned char) s[e - 1])) e--;
  return s.substr(b, e - b);
}

CFStringRef makeString(const std::string& s) {
  return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// Collects key/value pairs (each holding one reference) for a dictionary.
class DictBuilder {
public:
  // The builder owns one reference per key and value. make() leaves them in place because the
  // dictionary retains its own, so they are released only here.
  ~DictBuilder() {
    for (auto& kv : items_) {
      CFRelease(kv.first);
      CFRelease(kv.second);
    }
  }
  // Linear search by text. Callers use it to keep the first occurrence of a key, and to keep a
  // specific http_proxy or https_proxy over all_proxy.
  bool has(const std::string& key) const {
    for (const auto& k : keys_)
      if (k == key) return true;
    return false;
  }
  // Takes the reference of value; a null value (text that is not UTF-8) is
  // dropped.
  void set(const std::string& key, CFTypeRef value) {
    if (!value) return;
    // If the key string cannot be made, the value's reference is released here so it does not
    // leak, and nothing is recorded.
    CFStringRef k = makeString(key);
    if (!k) {
      CFRelease(value);
      return;
    }
    // items_ and keys_ are appended together, so has() sees exactly the keys that went into
    // items_.
    items_.emplace_back(k, value);
    keys_.push_back(key);
  }
  void setString(const std::string& key, const std::string& text) { set(key, makeString(text)); }
  void setInt(const std::string& key, long long v) {
    int64_t i = v;
    set(key, CFNumberCreate(nullptr, kCFNumberSInt64Type, &i));
  }
  void setBool(const std::string& key, bool v) {
    set(key, CFRetain(v ? kCFBooleanTrue : kCFBooleanFalse));
  }
  // Splits on commas, trims each item and skips empty ones: "a, ,b" gives [a,b]. Text with no
  // items still stores an empty array.
  void setList(const std::string& key, const std::string& text) {
    std::vector<CFTypeRef> values;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
      item = trim(item);
      if (item.empty()) continue;
      if (CFStringRef s = makeString(item)) values.push_back(s);
    }
    CFArrayRef array = CFArrayCreate(nullptr, values.data(), CFIndex(values.size()),
                                     &kCFTypeArrayCallBacks);
    // The array retained each string through kCFTypeArrayCallBacks, so the builder's own
    // references are dropped here.
    for (CFTypeRef v : values) CFRelease(v);
    set(key, array);
  }
  CFDictionaryRef make() const {
    std::vector<const void*> ks, vs;
    for (const auto& kv : items_) {
      ks.push_back(kv.first);
      vs.push_back(kv.second);
    }
    return CFDictionaryCreate(nullptr, ks.data(), vs.data(), CFIndex(ks.size()),
                              &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  }

private:
  std::vector<std::pair<CFStringRef, CFTypeRef>> items_;
  std::vector<std::string> keys_;
};

// Accepts an optional leading '-' followed by 1 to 18 digits, so strtoll cannot overflow. "-12"
// passes; "-", "1e3" and a 19-digit value fail. An empty v reads the string's terminating null and
// fails.
bool isInteger(const std::string& v) {
  size_t i = (v[0] == '-') ? 1 : 0;
  if (i >= v.size() || v.size() - i > 18) return false;
  for (; i < v.size(); i++)
    if (!isdigit((unsigned char) v[i])) return false;
  return true;
}

// A proxy URL of the environment split into scheme, host and port (-1 when
// none): "http://user:pw@[::1]:3128/x" gives "http", "::1", 3128.
struct EnvProxy {
  // Lowercased, and left empty when the text has no "://".
  std::string scheme;
  std::string host;
  long port = -1;
};

bool parseEnvProxy(const std::string& text, EnvProxy& out) {
  std::string rest = trim(text);
  size_t sep = rest.find("://");
  if (sep != std::string::npos) {
    out.scheme = rest.substr(0, sep);
    for (char& c : out.scheme) c = char(tolower((unsigned char) c));
    rest = rest.substr(sep + 3);
  }
  rest = rest.substr(0, rest.find_first_of("/?#"));
  size_t at = rest.rfind('@');
  if (at != std::string::npos) rest = rest.substr(at + 1);
  std::string portText;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    out.host = rest.substr(1, close - 1);
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      portText = after.substr(1);
    }
  } else {
    size_t colon = rest.rfind(':');
    // When there is no colon, substr(0, npos) keeps all of rest as the host.
    out.host = rest.substr(0, colon);
    if (colon != std::string::npos) portText = rest.substr(colon + 1);
  }
  if (out.host.empty()) return false;
  if (!portText.empty()) {
    // The port must be 1 to 5 unsigned digits within 1..65535, so "h:99999" passes the digit
    // checks but fails the range check.
    if (portText.size() > 5 || !isInteger(portText) || portText[0] == '-') return false;
    out.port = strtol(portText.c_str(), nullptr, 10);
    if (out.port < 1 || out.port > 65535) return false;
  }
  return true;
}

void setProxy(DictBuilder& dict, const std::string& prefix, const EnvProxy& p) {
  dict.setBool(prefix + "Enable", true);
  dict.setString(prefix + "Proxy", p.host);
  // A port of -1 (none given) leaves the Port key out.
  if (p.port >= 0) dict.setInt(prefix + "Port", p.port);
}

// The lowercase name is tried first, then the uppercase one. An empty value counts as unset, so an
// empty http_proxy falls through to HTTP_PROXY.
const char* envOf(const std::function<const char*(const char*)>& getEnv, const char* lower) {
  const char* v = getEnv(lower);
  if (v && *v) return v;
  std::string upper(lower);
  for (char& c : upper) c = char(toupper((unsigned char) c));
  v = getEnv(upper.c_str());
  return v && *v ? v : nullptr;
}

}  // namespace

// The first occurrence of a key wins. Blank lines, '#' lines and lines without '=' are skipped.
// ExceptionsList is always a list; exact "true" or "false" becomes a boolean, so "True" stays a
// string. Integers become numbers, for example "-1" gives -1, and everything else is a string.
CFDictionaryRef CFNetworkStandInCopySettingsFromText(const char* text) {
  DictBuilder dict;
  std::istringstream in(text ? text : "");
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    if (key.empty() || dict.has(key)) continue;
    if (key == "ExceptionsList")
      dict.setList(key, value);
    else if (value == "true" || value == "false")
      dict.setBool(key, value == "true");
    else if (isInteger(value))
      dict.setInt(key, strtoll(value.c_str(), nullptr, 10));
    else
      dict.setString(key, value);
  }
  return dict.make();
}

CFDictionaryRef CFNetworkStandInCopySettingsFromEnvironment(
    const std::function<const char*(const char*)>& getEnv) {
  DictBuilder dict;
  EnvProxy p;
  if (const char* v = envOf(getEnv, "http_proxy"); v && parseEnvProxy(v, p))
    setProxy(dict, "HTTP", p);
  // parseEnvProxy only assigns what it finds, so p is reset to keep an earlier scheme or port from
  // leaking into the next variable.
  p = EnvProxy();
  if (const char* v = envOf(getEnv, "https_proxy"); v && parseEnvProxy(v, p))
    setProxy(dict, "HTTPS", p);
  p = EnvProxy();
  // Socks schemes fill SOCKS. An empty or "http" scheme fills only the HTTP and HTTPS entries not
  // already set. Any other scheme, such as socks4, is ignored.
  if (const char* v = envOf(getEnv, "all_proxy"); v && parseEnvProxy(v, p)) {
    if (p.scheme == "socks" || p.scheme == "socks5" || p.scheme == "socks5h") {
      setProxy(dict, "SOCKS", p);
    } else if (p.scheme.empty() || p.scheme == "http") {
      if (!dict.has("HTTPProxy")) setProxy(dict, "HTTP", p);
      if (!dict.has("HTTPSProxy")) setProxy(dict, "HTTPS", p);
    }
  }
  if (const char* v = envOf(getEnv, "no_proxy")) dict.setList("ExceptionsList", v);
  return dict.make();
}

void CFNetworkStandInSetSystemProxySettings(CFDictionaryRef settings) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  // The new dictionary is retained before the old one is released, so passing the current
  // dictionary again does not free it. Null clears the injection.
  if (settings) CFRetain(settings);
  if (injected) CFRelease(injected);
  injected = settings;
}

void CFNetworkStandInSetSettingsFile(const char* path) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settingsFile = path ? path : "";
}

// Precedence is injected dictionary, then settings file, then environment. Every path returns a
// reference the caller must release.
CFDictionaryRef CFNetworkCopySystemProxySettings() {
  std::string file;
  {
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (injected) return static_cast<CFDictionaryRef>(CFRetain(injected));
    // The path is copied under the lock so the file is read after the lock is dropped.
    file = settingsFile;
  }
  if (!file.empty()) {
    return CFNetworkStandInCopySettingsFromText(CFStandInReadWholeFile(file).c_str());
  }
  return CFNetworkStandInCopySettingsFromEnvironment([](const char* name) { return getenv(name); });
}
