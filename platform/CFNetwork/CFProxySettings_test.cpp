/*
 * Tests the environment and file parsers, injection and PAC answer conversion. Each resulting
 * dictionary is rendered as space-separated key=value text in a fixed key order and compared as a
 * string. Environment lookups come from a per-case map through a lambda. The injection test clears
 * the injected dictionary at the end so later CFNetworkCopySystemProxySettings calls fall back to
 * file or environment.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CFNetwork/CFNetworkStandIn.h"
#include "CFNetwork/CFProxySupport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

namespace {

// The dictionary written as sorted "key=value" items, arrays as [a,b].
std::string describe(CFTypeRef v) {
  // Strings are copied through a 256-byte buffer. Numbers get a '#' prefix so they differ from
  // numeric-looking strings, arrays recurse, and any other type prints "?".
  if (CFGetTypeID(v) == CFStringGetTypeID()) {
    char buf[256];
    CFStringGetCString(static_cast<CFStringRef>(v), buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
  }
  if (CFGetTypeID(v) == CFBooleanGetTypeID())
    return CFBooleanGetValue(static_cast<CFBooleanRef>(v)) ? "true" : "false";
  if (CFGetTypeID(v) == CFNumberGetTypeID()) {
    long long n = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt64Type, &n);
    return "#" + std::to_string(n);
  }
  if (CFGetTypeID(v) == CFArrayGetTypeID()) {
    std::string s = "[";
    CFArrayRef a = static_cast<CFArrayRef>(v);
    for (CFIndex i = 0; i < CFArrayGetCount(a); i++)
      s += (i ? "," : "") + describe(CFArrayGetValueAtIndex(a, i));
    return s + "]";
  }
  return "?";
}

// Items follow the order of keys, not the dictionary's order, and absent keys are left out, so ""
// means none of them is set.
std::string describe(CFDictionaryRef dict, std::initializer_list<const char*> keys) {
  std::string s;
  for (const char* k : keys) {
    CFStringRef key = CFStringCreateWithCString(nullptr, k, kCFStringEncodingUTF8);
    if (CFTypeRef v = CFDictionaryGetValue(dict, key)) s += std::string(s.empty() ? "" : " ") + k + "=" + describe(v);
    CFRelease(key);
  }
  return s;
}

const std::initializer_list<const char*> allKeys = {
    "HTTPEnable", "HTTPProxy", "HTTPPort", "HTTPSEnable", "HTTPSProxy", "HTTPSPort",
    "SOCKSEnable", "SOCKSProxy", "SOCKSPort", "ExceptionsList", "ExcludeSimpleHostnames",
    "ProxyAutoConfigEnable"};

// The cases cover these behaviours: the lowercase variable wins and userinfo and path are dropped;
// the uppercase fallback, a bracketed IPv6 host, and list trimming with empty items removed;
// socks5h mapping to SOCKS; all_proxy filling only HTTP because https_proxy already set HTTPS; and
// port 99999 plus a socks4 scheme both rejected, leaving an empty dictionary.
TEST(CFProxySettings, EnvironmentGivesTheSettingsDictionary) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* expected;
  } cases[] = {
      {{{"http_proxy", "http://u:p@hp:3128/"}, {"HTTP_PROXY", "ignored:1"}},
       "HTTPEnable=true HTTPProxy=hp HTTPPort=#3128"},
      {{{"HTTPS_PROXY", "[::1]:8443"}, {"no_proxy", "localhost, .example,,10.0.0.0/8"}},
       "HTTPSEnable=true HTTPSProxy=::1 HTTPSPort=#8443 ExceptionsList=[localhost,.example,10.0.0.0/8]"},
      {{{"all_proxy", "socks5h://s:1080"}}, "SOCKSEnable=true SOCKSProxy=s SOCKSPort=#1080"},
      {{{"all_proxy", "http://a"}, {"https_proxy", "hs:1"}},
       "HTTPEnable=true HTTPProxy=a HTTPSEnable=true HTTPSProxy=hs HTTPSPort=#1"},
      {{{"http_proxy", "http://h:99999"}, {"all_proxy", "socks4://x:1"}}, ""},
  };
  for (const Case& c : cases) {
    // The returned pointer points into the case's map, which outlives the call.
    CFDictionaryRef dict = CFNetworkStandInCopySettingsFromEnvironment([&](const char* name) {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(c.expected, describe(dict, allKeys));
    CFRelease(dict);
  }
}

// The file text checks that the first HTTPSProxy wins over "second", the line without '=' is
// skipped, "-1" becomes a number and "false" becomes a boolean.
TEST(CFProxySettings, SettingsFileTextAndInjectedDictionary) {
  CFDictionaryRef dict = CFNetworkStandInCopySettingsFromText(
      "# comment\nHTTPSProxy = hs\nHTTPSPort = 8443\nHTTPSEnable = false\n"
      "ProxyAutoConfigEnable = -1\nExceptionsList = *.local , <local>\nno equals sign\n"
      "HTTPSProxy = second\n");
  EXPECT_EQ("HTTPSEnable=false HTTPSProxy=hs HTTPSPort=#8443 ExceptionsList=[*.local,<local>] "
            "ProxyAutoConfigEnable=#-1",
            describe(dict, allKeys));
  CFNetworkStandInSetSystemProxySettings(dict);
  // The injected copy keeps its own reference, so releasing the test's reference does not free it.
  CFRelease(dict);
  CFDictionaryRef copy = CFNetworkCopySystemProxySettings();
  EXPECT_EQ("HTTPSEnable=false HTTPSProxy=hs HTTPSPort=#8443 ExceptionsList=[*.local,<local>] "
            "ProxyAutoConfigEnable=#-1",
            describe(copy, allKeys));
  CFRelease(copy);
  CFNetworkStandInSetSystemProxySettings(nullptr);
}

// Four dictionaries are expected: "HTTPS x", "PROXY a:b c" and "FTP f:21" should produce none, and
// the lowercase "socks" should still give SOCKS version 5.
TEST(CFProxySettings, PacAnswersBecomeProxyDictionaries) {
  CFArrayRef list = CFNetworkStandInCopyProxiesFromPacAnswer(
      " PROXY h:3128 ;DIRECT; SOCKS4 s:1; socks [::1]:1080; HTTPS x; PROXY a:b c; FTP f:21");
  std::string all;
  for (CFIndex i = 0; i < CFArrayGetCount(list); i++) {
    all += "{" + describe(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i)),
                          {"kCFProxyTypeKey", "kCFProxyHostNameKey", "kCFProxyPortNumberKey",
                           "kCFStreamPropertySOCKSVersion"}) + "}";
  }
  EXPECT_EQ("{kCFProxyTypeKey=kCFProxyTypeHTTP kCFProxyHostNameKey=h kCFProxyPortNumberKey=#3128}"
            "{kCFProxyTypeKey=kCFProxyTypeNone}"
            "{kCFProxyTypeKey=kCFProxyTypeSOCKS kCFProxyHostNameKey=s kCFProxyPortNumberKey=#1 "
            "kCFStreamPropertySOCKSVersion=kCFStreamSocketSOCKSVersion4}"
            "{kCFProxyTypeKey=kCFProxyTypeSOCKS kCFProxyHostNameKey=::1 kCFProxyPortNumberKey=#1080 "
            "kCFStreamPropertySOCKSVersion=kCFStreamSocketSOCKSVersion5}",
            all);
  CFRelease(list);
}

}  // namespace
