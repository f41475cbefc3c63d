/*
 * Turns the macOS system proxy settings into an io::ProxyFetcher for one target host and port.
 * makeSystemFetcher reads CFNetworkCopySystemProxySettings. If PAC is enabled and has a URL, it
 * returns a PacFetcher. Otherwise it gathers the bypass list and the HTTP, HTTPS and SOCKS entries
 * (optionally with Keychain passwords) into a MacProxySettings. That object's makeFetcher tries
 * the bypass list, then SOCKS, then HTTPS, then HTTP, and the caller falls back to a direct
 * fetcher when none applies. PacFetcher runs the PAC script asynchronously on the current run
 * loop, started by a zero-delay timer and bounded by a timeout timer, and hands the first usable
 * proxy of the result to an inner fetcher whose callbacks it forwards. Any failure falls back to
 * direct.
 */
#include "tqcore/base/http/MacProxySettings.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "Security/SecKeychain.h"
#include "tqcore/base/http/ProxyFetcherSync.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/io/NetMask.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/os/CFException.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/os/NSUtil.h"

namespace http {

namespace {

// getProxy indexes this by ProxyKind, so each label must sit at its kind's value. Only the kinds
// passed to getProxy are ever looked up.
const char* const kindLabels[] = {"HTTP proxy", "HTTPS proxy", "SOCKS proxy", "SOCKS version"};

// One manually set system proxy: the kind it fills, the key prefix of its "<prefix>Enable",
// "<prefix>Port" and "<prefix>Proxy" entries, and its Keychain protocol.
struct SystemKind {
  ProxyKind kind;
  const char* prefix;
  uint32_t protocol;
};
// Only these three kinds are read from the system dictionary. makeSystemFetcher never sets
// ProxyKindSocksVersion, so makeFetcher then assumes version 5.
const SystemKind systemKinds[] = {
    {ProxyKindHttp, "HTTP", kSecProtocolTypeHTTPProxy},
    {ProxyKindHttps, "HTTPS", kSecProtocolTypeHTTPSProxy},
    {ProxyKindSocks, "SOCKS", kSecProtocolTypeSOCKS},
};

// Releases a CF object when it goes out of scope.
struct CFHolder {
  // May be null. Copying is deleted so that each object is released exactly once.
  CFTypeRef obj;
  explicit CFHolder(CFTypeRef o) : obj(o) {}
  ~CFHolder() {
    if (obj) CFRelease(obj);
  }
  CFHolder(const CFHolder&) = delete;
  CFHolder& operator=(const CFHolder&) = delete;
};

// The returned value is borrowed from dict under the Get rule. Callers must not release it, and it
// stays valid only while dict is held.
CFTypeRef valueOf(CFDictionaryRef dict, const char* key) {
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef v = CFDictionaryGetValue(dict, k);
  CFRelease(k);
  return v;
}

// Gives a null String for an absent value or a value of another type, which callers test with
// isNull.
plat::String stringOf(CFTypeRef v) {
  if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return plat::String();
  return os::cfStringToUtf8(static_cast<CFStringRef>(v));
}

plat::String dictString(CFDictionaryRef dict, const char* key) {
  return stringOf(valueOf(dict, key));
}

// False when the key is absent, is not a number, or CFNumberGetValue reports that the number does
// not fit an int without loss.
bool dictInt(CFDictionaryRef dict, const char* key, int* out) {
  CFTypeRef v = valueOf(dict, key);
  return v && CFGetTypeID(v) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberIntType, out);
}

// 1 true, 0 false, -1 absent or not a boolean.
int dictBool(CFDictionaryRef dict, const char* key) {
  CFTypeRef v = valueOf(dict, key);
  if (!v || CFGetTypeID(v) != CFBooleanGetTypeID()) return -1;
  return CFBooleanGetValue(static_cast<CFBooleanRef>(v)) ? 1 : 0;
}

// The numeric form is tried first. A negative number falls through to the boolean check, which
// then gives -1, so it counts as disabled. A true boolean also enables PAC.
bool pacEnabled(CFDictionaryRef dict) {
  int n = 0;
  if (dictInt(dict, "ProxyAutoConfigEnable", &n) && n >= 0) return n != 0;
  return dictBool(dict, "ProxyAutoConfigEnable") == 1;
}

plat::String bypassText(CFDictionaryRef dict) {
  plat::DString text;
  if (dictBool(dict, "ExcludeSimpleHostnames") == 1) text.append("<local>");
  CFTypeRef list = valueOf(dict, "ExceptionsList");
  if (list && CFGetTypeID(list) == CFArrayGetTypeID()) {
    CFArrayRef array = static_cast<CFArrayRef>(list);
    for (CFIndex i = 0; i < CFArrayGetCount(array); i++) {
      plat::String item = stringOf(CFArrayGetValueAtIndex(array, i));
      if (item.isNull()) continue;
      if (!text.empty()) text.append(" ");
      text.append(item.str());
    }
  }
  return text.empty() ? plat::String() : plat::String(text.str());
}

bool endsWithIgnoringCase(const char* text, const char* tail) {
  size_t n = strlen(text), m = strlen(tail);
  return n > m && strcasecmp(text + n - m, tail) == 0;
}

std::string withoutTrailingDot(const char* text) {
  std::string s(text);
  // Removes at most one trailing dot, so "host." and "host" compare alike.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Whether text is an address or a network (as io::NetMask reads them).
bool isAddress(const std::string& text) {
  try {
    io::NetMask mask(text.c_str());
    // An empty text is refused even if io::NetMask accepts it.
    return !text.empty();
  } catch (plat::Exception&) {
    return false;
  }
}

// Whether one bypass token names the destination h (trailing dot removed),
// port, numeric telling whether the destination is an address.
bool tokenMatches(const std::string& token, const std::string& h, int port, bool numeric) {
  std::string pattern = token;
  // A bare IPv6 address ("::1", "fe80::1") is an address as a whole, not a
  // host followed by a port.
  if (!isAddress(token)) {
    try {
      plat::String tokenHost;
      int tokenPort = 0;
      // parseEndpointName is given -1 as the port for a token that has none. The parsed port must
      // equal port, or the token does not match.
      io::parseEndpointName(token.c_str(), tokenHost, &tokenPort, -1);
      if (tokenPort != port) return false;
      pattern = io::unbracketHost(tokenHost.str()).str();
    } catch (plat::Exception&) {
      // A token that cannot be parsed as host and port is used whole as the pattern.
      pattern = token;
    }
  }
  if (pattern == "*") return true;
  try {
    io::NetMask mask(pattern.c_str());
    return mask.matches(h.c_str());
  } catch (plat::Exception&) {
  }
  if (numeric) return false;
  pattern = withoutTrailingDot(pattern.c_str());
  // "*.corp" becomes ".corp", so it matches the same destinations as ".corp".
  if (pattern.size() >= 2 && pattern[0] == '*' && pattern[1] == '.') pattern.erase(0, 1);
  if (pattern == "<local>" && h.find('.') == std::string::npos) return true;
  if (!pattern.empty() && pattern[0] == '.') return endsWithIgnoringCase(h.c_str(), pattern.c_str());
  return strcasecmp(h.c_str(), pattern.c_str()) == 0;
}

// Takes ownership of a raw fetcher from an io::ProxyFetcherSync factory.
std::unique_ptr<io::ProxyFetcher> owned(io::ProxyFetcher* f) {
  return std::unique_ptr<io::ProxyFetcher>(f);
}

// A copy of credentials with the proxy's own user and password where it has them.
std::unique_ptr<io::ProxyCredentials> adjusted(const io::ProxyCredentials& credentials, const plat::String& user,
                              const plat::SecureString& password) {
  auto c = std::make_unique<io::ProxyCredentials>();
  io::copyCredentials(*c, credentials);
  if (!user.isNull() && strcmp(user.str(), c->user.str()) != 0) c->user = user;
  if (!password.empty()) c->password.assign(password.get());
  return c;
}

}  // namespace

// The caller owns the returned fetcher. Every path returns one: a PacFetcher, a settings-based
// fetcher, or direct.
io::ProxyFetcher* MacProxySettings::makeSystemFetcher(const ProxyTarget& target,
                                                      const io::ProxyCredentials& credentials) {
  CFDictionaryRef dict = CFNetworkCopySystemProxySettings();
  if (!dict) return io::ProxyFetcherSync::direct();
  CFHolder holdDict(dict);

  plat::String pacUrl = dictString(dict, "ProxyAutoConfigURLString");
  // PAC is used only when it is enabled and a URL is present. PAC enabled without a URL falls
  // through to the manual settings.
  if (pacEnabled(dict) && !pacUrl.isNull())
    return new PacFetcher(target.host.str(), target.port, credentials, pacUrl.str());

  std::map<ProxyKind, ProxyEntry> entries;
  plat::String bypass = bypassText(dict);
  // The bypass list is stored even when no proxy follows, but it only has an effect when a proxy
  // would otherwise be chosen.
  if (!bypass.isNull()) entries[ProxyKindBypass].text = std::move(bypass);
  for (const SystemKind& k : systemKinds) {
    // Only an explicit false skips a kind. A missing or non-boolean Enable key still lets its host
    // and port be read.
    if (dictBool(dict, (std::string(k.prefix) + "Enable").c_str()) == 0) continue;
    int port = -1;
    if (!dictInt(dict, (std::string(k.prefix) + "Port").c_str(), &port)) port = -1;
    plat::String host = dictString(dict, (std::string(k.prefix) + "Proxy").c_str());
    if (host.isNull()) continue;
    ProxyEntry& entry = entries[k.kind];
    // Without a port an IPv6 address still goes in brackets, so that it is
    // not read as a host and port later.
    entry.text =
        port >= 1 ? io::formatEndpointName(host.str(), port) : io::bracketHost(host.str());
    // findKeychainPassword also fills entry.user from the Keychain item's account when one is
    // found.
    if (target.useKeychain)
      entry.password = findKeychainPassword(host.str(), port, k.protocol, entry.user);
  }
  MacProxySettings settings(target.host.str(), target.port, std::move(entries));
  std::unique_ptr<io::ProxyFetcher> fetcher = settings.makeFetcher(credentials);
  // makeFetcher gives nullptr when no proxy applies. That case becomes a direct fetcher here.
  return fetcher ? fetcher.release() : io::ProxyFetcherSync::direct();
}

// Runs a given PAC URL directly, without reading the system dictionary.
io::ProxyFetcher* MacProxySettings::makePacFetcher(const ProxyTarget& target, const char* pacUrl,
                                                   const io::ProxyCredentials& credentials) {
  return new PacFetcher(target.host.str(), target.port, credentials, pacUrl);
}

MacProxySettings::MacProxySettings(const char* host, int port,
                                   std::map<ProxyKind, ProxyEntry> entries)
    : host_(host), port_(port), entries_(std::move(entries)) {}

std::unique_ptr<io::ProxyFetcher> MacProxySettings::makeFetcher(
    const io::ProxyCredentials& credentials) {
  plat::LogSrc& log = proxySettingsLog();
  if (isBypassed()) {
    log.debug("Host appears in proxy bypass list");
    return owned(io::ProxyFetcherSync::direct());
  }
  plat::String user;
  plat::SecureString password;
  // SOCKS entries are accepted only with the "socks" or "socks5" scheme. A text without a scheme
  // counts as "socks".
  plat::String proxy = getProxy(ProxyKindSocks, "socks", "socks5", user, password);
  if (!proxy.isNull()) {
    auto version = entries_.find(ProxyKindSocksVersion);
    const char* v = version == entries_.end() ? nullptr : version->second.text.str();
    char* end = nullptr;
    // An absent or empty version means 5. Only a fully numeric version other than 5 skips SOCKS:
    // "4" skips it, while "5x" or "abc" leave *end non-zero and SOCKS is still used.
    long n = v && *v ? strtol(v, &end, 10) : 5;
    if (v && *v && *end == 0 && n != 5) {
      log.debug("Socks version %s is not supported", v);
    } else {
      return owned(io::ProxyFetcherSync::socks(proxy.str(), *adjusted(credentials, user, password)));
    }
  }
  // A SOCKS proxy that was found but refused for its version has already set user and password.
  // They are cleared so its credentials do not reach the HTTP proxy.
  user = plat::String();
  password.assign(nullptr);
  // The HTTPS entry is preferred, and the HTTP entry is tried only when HTTPS is unset or
  // unusable. Both accept the "http" or "https" scheme, with "http" assumed when none is given.
  proxy = getProxy(ProxyKindHttps, "http", "https", user, password);
  if (proxy.isNull()) proxy = getProxy(ProxyKindHttp, "http", "https", user, password);
  if (!proxy.isNull())
    return owned(
        io::ProxyFetcherSync::httpConnect(proxy.str(), *adjusted(credentials, user, password)));
  return nullptr;
}

// Returns the entry's proxy as "host:port", or a null String when the entry is absent, unparsable,
// has a scheme other than scheme1 or scheme2, or has no endpoint. On success, user and password
// receive the URI's own credentials if it has a user part, else the entry's Keychain ones.
plat::String MacProxySettings::getProxy(ProxyKind kind, const char* scheme1, const char* scheme2,
                                        plat::String& user, plat::SecureString& password) {
  plat::LogSrc& log = proxySettingsLog();
  const char* label = kindLabels[kind];
  auto it = entries_.find(kind);
  if (it == entries_.end()) {
    log.debug("%s is not set", label);
    return plat::String();
  }
  const ProxyEntry& entry = it->second;
  try {
    io::EndpointUri uri;
    uri.parse(entry.text.str());
    bool uriUser = !uri.user.isNull();
    const plat::String& u = uriUser ? uri.user : entry.user;
    const plat::SecureString& p = uriUser ? uri.password : entry.password;
    const char* scheme = uri.scheme.isNull() ? scheme1 : uri.scheme.str();
    // The logged line hides everything up to the text's last "@": a user
    // name or password may hold any character, "/", "[" and "@" included,
    // where the parser above ends the user part early. The message path
    // escapes control characters.
    const char* shown = entry.text.str() + (uri.scheme.isNull() ? 0 : uri.scheme.length() + 3);
    const char* at = strrchr(shown, '@');
    // Credentials are also masked when they come from the Keychain, even if the text has no "@".
    bool hidden = at || !u.isNull() || !p.empty();
    log.debug("%s is %s://%s%s", label, scheme, hidden ? "***:***@" : "", at ? at + 1 : shown);
    if (strcmp(scheme, scheme1) != 0 && strcmp(scheme, scheme2) != 0) return plat::String();
    if (uri.endpoint.empty()) return plat::String();
    // The default port follows the scheme: 80 for "http", 443 for "https", and 1080 for anything
    // else, which means the SOCKS schemes, since others are refused above.
    int defaultPort = strcmp(scheme, "http") == 0 ? 80 : strcmp(scheme, "https") == 0 ? 443 : 1080;
    plat::String host;
    int port = 0;
    io::parseEndpointName(uri.endpoint.str(), host, &port, defaultPort);
    // The user is replaced only when the URI or entry has one that differs. The password is always
    // assigned, possibly empty.
    if (!u.isNull() && strcmp(u.str(), user.str()) != 0) user = u;
    password.assign(p.get());
    return io::formatEndpointName(io::unbracketHost(host.str()).str(), port);
  } catch (plat::Exception&) {
    log.debug("%s is invalid", label);
    return plat::String();
  }
}

// True when any bypass token names the target. The host counts as numeric when
// io::IpInfo::fromNumericHost accepts it without throwing.
bool MacProxySettings::isBypassed() {
  auto it = entries_.find(ProxyKindBypass);
  if (it == entries_.end()) return false;
  const char* list = it->second.text.str();
  proxySettingsLog().debug("Bypass list is %s", list);
  bool numeric = true;
  try {
    io::IpInfo::fromNumericHost(host_.str(), 0);
  } catch (plat::Exception&) {
    numeric = false;
  }
  std::string h = withoutTrailingDot(host_.str());
  const char* p = list;
  while (*p) {
    // Tokens end at a comma, space or tab. Runs of separators give zero-length tokens, which are
    // skipped. For example, "<local>, *.corp" yields "<local>" and "*.corp".
    size_t len = strcspn(p, ", \t");
    if (len > 0 && tokenMatches(std::string(p, len), h, port_, numeric)) return true;
    p += len;
    if (*p) p++;
  }
  return false;
}

// Looks up an internet password for the proxy host, port and protocol, with any authentication
// type and no account, so the Keychain picks the match. Returns an empty SecureString when there
// is no match or no data. user is changed only when the item has an account attribute.
plat::SecureString MacProxySettings::findKeychainPassword(const char* host, int port,
                                                         uint32_t protocol, plat::String& user) {
  UInt32 length = 0;
  void* data = nullptr;
  SecKeychainItemRef item = nullptr;
  OSStatus status = SecKeychainFindInternetPassword(
      nullptr, UInt32(strlen(host)), host, 0, nullptr, 0, nullptr, 0, nullptr, UInt16(port),
      protocol, kSecAuthenticationTypeAny, &length, &data, &item);
  if (status != 0 || !data) return plat::SecureString();
  // The password bytes are copied into the SecureString before the Keychain buffer is freed on the
  // next line.
  plat::SecureString password(static_cast<const char*>(data), int(length));
  SecKeychainItemFreeContent(nullptr, data);
  // Asks for one attribute only, the account, in string form. That is why the code reads attr[0].
  UInt32 tag = kSecAccountItemAttr, format = CSSM_DB_ATTRIBUTE_FORMAT_STRING;
  SecKeychainAttributeInfo info{1, &tag, &format};
  SecKeychainAttributeList* attrs = nullptr;
  if (SecKeychainItemCopyAttributesAndData(item, &info, nullptr, &attrs, nullptr, nullptr) == 0 &&
      attrs) {
    if (attrs->count > 0 && attrs->attr[0].data)
      user.assign(static_cast<const char*>(attrs->attr[0].data), int(attrs->attr[0].length));
    SecKeychainItemFreeAttributesAndData(attrs, nullptr);
  }
  if (item) CFRelease(item);
  return password;
}

// ---- PAC execution ----

MacProxySettings::PacFetcher::PacFetcher(const char* host, int port,
                                         const io::ProxyCredentials& credentials,
                                         const char* pacUrl)
    : host_(host), port_(port), pacUrl_(pacUrl), timeoutTimer_(this), startTimer_(this) {
  // Stores the caller's credentials in credentials_. fetcherFromPacResult later passes them
  // unchanged to whichever proxy the script picks, with no Keychain adjustment.
  io::copyCredentials(credentials_, credentials);
}

// Both timers are cancelled first, so that neither can fire into a destroyed object. The run-loop
// source is detached before it is released.
MacProxySettings::PacFetcher::~PacFetcher() {
  timeoutTimer_.cancel();
  startTimer_.cancel();
  inner_.reset();
  removeSource();
  if (source_) CFRelease(source_);
}

// Only records the callback and defers the work to a zero-delay timer, so fetch returns before any
// PAC work starts or any callback runs.
void MacProxySettings::PacFetcher::fetch(io::ProxyFetcherCallback* callback) {
  callback_ = callback;
  startTimer_.start(0);
}

// One handler serves both timers: the start timer runs the script, and the timeout timer gives up
// and goes direct.
bool MacProxySettings::PacFetcher::handleTimeout(plat::Timer* timer) {
  if (timer == &startTimer_)
    run();
  else if (timer == &timeoutTimer_)
    fallBackToDirect(plat::Exception("PAC execution timed out"));
  return false;
}

void MacProxySettings::PacFetcher::run() {
  // The PAC URL is logged through io::redactUrl, because it may hold credentials or query values.
  proxySettingsLog().debug("Fetching PAC from URL: %s", io::redactUrl(pacUrl_.str()).c_str());
  try {
    CFHolder pacText(CFStringCreateWithCString(nullptr, pacUrl_.str(), kCFStringEncodingUTF8));
    CFURLRef pacUrl = pacText.obj ? CFURLCreateWithString(
                                        nullptr, static_cast<CFStringRef>(pacText.obj), nullptr)
                                  : nullptr;
    if (!pacUrl) throw plat::Exception("Invalid ProxyAutoConfigURLString");
    CFHolder holdPac(pacUrl);
    plat::String target =
        plat::String::format("https://%s/", io::formatEndpointName(host_.str(), port_).str());
    CFHolder targetText(CFStringCreateWithCString(nullptr, target.str(), kCFStringEncodingUTF8));
    CFURLRef targetUrl = targetText.obj
                             ? CFURLCreateWithString(
                                   nullptr, static_cast<CFStringRef>(targetText.obj), nullptr)
                             : nullptr;
    if (!targetUrl) throw plat::ExceptionFmt("Invalid target URL: %s", target.str());
    CFHolder holdTarget(targetUrl);
    CFStreamClientContext context{0, this, nullptr, nullptr, nullptr};
    CFRunLoopSourceRef source =
        CFNetworkExecuteProxyAutoConfigurationURL(pacUrl, targetUrl, pacResultCallback, &context);
    // Any source left from an earlier run is detached and released before the new one is kept.
    removeSource();
    if (source_) CFRelease(source_);
    source_ = source;
    if (!source_) throw plat::Exception("CFNetworkExecuteProxyAutoConfigurationURL failed");
    // running_ lets pacResult ignore a result that arrives after a timeout or stop.
    running_ = true;
    sourceLoop_ = CFRunLoopGetCurrent();
    // Added in the common modes, so the result is delivered in any of them. The timeout starts
    // only once the source is in place.
    CFRunLoopAddSource(sourceLoop_, source_, kCFRunLoopCommonModes);
    timeoutTimer_.start(TimeoutMs);
  } catch (plat::Exception& e) {
    fallBackToDirect(e);
  }
}

// Cancels only the timeout timer. Clearing running_ makes a late PAC result a no-op, and source_
// is reset to null so the destructor does not release it again.
void MacProxySettings::PacFetcher::stop() {
  timeoutTimer_.cancel();
  inner_.reset();
  running_ = false;
  removeSource();
  if (source_) CFRelease(source_);
  source_ = nullptr;
}

void MacProxySettings::PacFetcher::removeSource() {
  // Detaches only when both the loop and the source are set. Clearing the loop makes a second call
  // do nothing.
  if (sourceLoop_ && source_) CFRunLoopRemoveSource(sourceLoop_, source_, kCFRunLoopCommonModes);
  sourceLoop_ = nullptr;
}

void MacProxySettings::PacFetcher::pacResultCallback(void* client, CFArrayRef proxyList,
                                                     CFErrorRef error) {
  // client is the info pointer from the CFStreamClientContext built in run, which is this
  // PacFetcher.
  static_cast<PacFetcher*>(client)->pacResult(proxyList, error);
}

void MacProxySettings::PacFetcher::pacResult(CFArrayRef proxyList, CFErrorRef error) {
  // The timer is cancelled and the source detached before an inner fetcher starts, so neither can
  // act once the result is being handled. A proxy list takes precedence over an error.
  if (!running_) return;
  timeoutTimer_.cancel();
  removeSource();
  running_ = false;
  if (proxyList) {
    try {
      startInner(fetcherFromPacResult(proxyList, credentials_));
    } catch (plat::Exception& e) {
      fallBackToDirect(e);
    }
  } else if (error) {
    fallBackToDirect(os::CFException(error, "%s", ""));
  } else {
    fallBackToDirect(plat::Exception("invalid PAC callback"));
  }
}

void MacProxySettings::PacFetcher::startInner(std::unique_ptr<io::ProxyFetcher> inner) {
  inner_ = std::move(inner);
  // Callers must touch no member after this returns, because the inner fetcher's callback may
  // already have destroyed this object.
  inner_->fetch(this);  // may delete this
}

// Walks the script's answers in order and uses the first usable one. A "None" entry means direct.
// Entries that are not dictionaries, or lack a type, host or valid port, are skipped, as are SOCKS
// entries of a version other than 5 and types other than SOCKS, HTTP and HTTPS. With no usable
// entry it throws, which makes pacResult fall back to direct.
std::unique_ptr<io::ProxyFetcher> MacProxySettings::PacFetcher::fetcherFromPacResult(
    CFArrayRef list, const io::ProxyCredentials& credentials) {
  for (CFIndex i = 0; i < CFArrayGetCount(list); i++) {
    CFTypeRef item = CFArrayGetValueAtIndex(list, i);
    if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID()) continue;
    CFDictionaryRef proxy = static_cast<CFDictionaryRef>(item);
    plat::String type = stringOf(CFDictionaryGetValue(proxy, kCFProxyTypeKey));
    plat::String host = stringOf(CFDictionaryGetValue(proxy, kCFProxyHostNameKey));
    plat::String version = stringOf(CFDictionaryGetValue(proxy, kCFStreamPropertySOCKSVersion));
    int port = -1;
    CFTypeRef portValue = CFDictionaryGetValue(proxy, kCFProxyPortNumberKey);
    if (!portValue || CFGetTypeID(portValue) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(portValue), kCFNumberIntType, &port))
      port = -1;
    if (strcmp(type.str(), "kCFProxyTypeNone") == 0) return owned(io::ProxyFetcherSync::direct());
    if (type.isNull() || port < 0 || host.isNull()) continue;
    plat::String hostPort = io::formatEndpointName(host.str(), port);
    if (strcmp(type.str(), "kCFProxyTypeSOCKS") == 0 &&
        (version.isNull() || strcmp(version.str(), "kCFStreamSocketSOCKSVersion5") == 0))
      return owned(io::ProxyFetcherSync::socks(hostPort.str(), credentials));
    if (strcmp(type.str(), "kCFProxyTypeHTTPS") == 0 || strcmp(type.str(), "kCFProxyTypeHTTP") == 0)
      return owned(io::ProxyFetcherSync::httpConnect(hostPort.str(), credentials));
  }
  throw plat::Exception("No proxies returned in PAC callback");
}

void MacProxySettings::PacFetcher::proxiesFetched(io::ProxyFetcher*, const char* proxyUri,
                                                  const io::ProxyCredentials& credentials) {
  // Forwards the inner fetcher's result with this object as the sender, so the caller only ever
  // sees the PacFetcher.
  callback_->proxiesFetched(this, proxyUri, credentials);
}

void MacProxySettings::PacFetcher::proxyFetchFailed(io::ProxyFetcher*,
                                                    const plat::Exception& error) {
  // Inner failures are forwarded unchanged, without falling back to direct.
  callback_->proxyFetchFailed(this, error);
}

// Stops any PAC work and then runs a direct inner fetcher. If even that throws, it stops again and
// reports the new failure to the callback instead of the original error.
void MacProxySettings::PacFetcher::fallBackToDirect(const plat::Exception& e) {
  try {
    stop();
    proxySettingsLog().debug("PAC execution failed: %s", e.str());
    proxySettingsLog().debug("PAC executor falling back to direct");
    startInner(owned(io::ProxyFetcherSync::direct()));
  } catch (plat::Exception& failure) {
    stop();
    callback_->proxyFetchFailed(this, failure);
  }
}

}  // namespace http
