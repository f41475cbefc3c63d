// Proxy keys and the reading of FindProxyForURL answers.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "CFNetwork/CFNetworkStandIn.h"
#include "CFNetwork/CFProxySupport.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

// Each key and value constant is a CFSTR whose text is its own name; the dictionaries below carry
// these constants.
const CFStringRef kCFProxyTypeKey = CFSTR("kCFProxyTypeKey");
const CFStringRef kCFProxyHostNameKey = CFSTR("kCFProxyHostNameKey");
const CFStringRef kCFProxyPortNumberKey = CFSTR("kCFProxyPortNumberKey");
const CFStringRef kCFProxyTypeNone = CFSTR("kCFProxyTypeNone");
const CFStringRef kCFProxyTypeHTTP = CFSTR("kCFProxyTypeHTTP");
const CFStringRef kCFProxyTypeHTTPS = CFSTR("kCFProxyTypeHTTPS");
const CFStringRef kCFProxyTypeSOCKS = CFSTR("kCFProxyTypeSOCKS");
const CFStringRef kCFStreamPropertySOCKSVersion = CFSTR("kCFStreamPropertySOCKSVersion");
const CFStringRef kCFStreamSocketSOCKSVersion4 = CFSTR("kCFStreamSocketSOCKSVersion4");
const CFStringRef kCFStreamSocketSOCKSVersion5 = CFSTR("kCFStreamSocketSOCKSVersion5");

namespace {

// Splits "host:port" or "[v6]:port"; false without a port of 1..65535.
bool splitHostPort(const std::string& text, std::string& host, int& port) {
  // Uses the last colon, so the colons inside a bracketed IPv6 address are not taken for the port
  // separator.
  size_t colon = text.rfind(':');
  // A colon at position 0 means there is no host at all.
  if (colon == std::string::npos || colon == 0) return false;
  std::string p = text.substr(colon + 1);
  // More than five digits is refused before atoi, so atoi never has to handle an overflowing
  // number.
  if (p.empty() || p.size() > 5) return false;
  for (char c : p)
    if (!isdigit((unsigned char) c)) return false;
  port = atoi(p.c_str());
  if (port < 1 || port > 65535) return false;
  host = text.substr(0, colon);
  // The host is not empty here because the colon is past position 0. For example, "[::1]:8080"
  // gives host "::1" and port 8080. "[]:80" fails the size test, and an unbracketed "::1:80" is
  // refused below.
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false;
  }
  return true;
}

CFDictionaryRef makeProxy(CFStringRef type, const std::string& host, int port,
                          CFStringRef socksVersion) {
  CFStringRef hostString = CFStringCreateWithCString(nullptr, host.c_str(), kCFStringEncodingUTF8);
  if (!hostString) return nullptr;
  CFNumberRef portNumber = CFNumberCreate(nullptr, kCFNumberIntType, &port);
  const void* keys[] = {kCFProxyTypeKey, kCFProxyHostNameKey, kCFProxyPortNumberKey,
                        kCFStreamPropertySOCKSVersion};
  const void* values[] = {type, hostString, portNumber, socksVersion};
  // The count of 3 leaves the trailing null SOCKS value out of the dictionary for non-SOCKS
  // proxies.
  CFDictionaryRef dict = CFDictionaryCreate(nullptr, keys, values, socksVersion ? 4 : 3,
                                            &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
  // The dictionary holds its own references through the kCFType callbacks, so this function's
  // references can go.
  CFRelease(hostString);
  CFRelease(portNumber);
  return dict;
}

CFDictionaryRef makeDirect() {
  const void* keys[] = {kCFProxyTypeKey};
  const void* values[] = {kCFProxyTypeNone};
  return CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

// Reads one trimmed entry as a keyword (any case), at most one endpoint, and nothing after it.
// "proxy h:80" is accepted; "PROXY h:80 x" gives null, and the entry is skipped.
CFDictionaryRef entryOf(const std::string& entry) {
  size_t i = 0;
  while (i < entry.size() && !isspace((unsigned char) entry[i])) i++;
  std::string word = entry.substr(0, i);
  for (char& c : word) c = char(toupper((unsigned char) c));
  while (i < entry.size() && isspace((unsigned char) entry[i])) i++;
  size_t end = i;
  while (end < entry.size() && !isspace((unsigned char) entry[end])) end++;
  std::string endpoint = entry.substr(i, end - i);
  for (size_t j = end; j < entry.size(); j++)
    if (!isspace((unsigned char) entry[j])) return nullptr;
  // DIRECT must stand alone; "DIRECT h:80" is not understood.
  if (word == "DIRECT") return endpoint.empty() ? makeDirect() : nullptr;
  std::string host;
  int port = 0;
  if (!splitHostPort(endpoint, host, port)) return nullptr;
  if (word == "PROXY" || word == "HTTP") return makeProxy(kCFProxyTypeHTTP, host, port, nullptr);
  if (word == "HTTPS") return makeProxy(kCFProxyTypeHTTPS, host, port, nullptr);
  if (word == "SOCKS" || word == "SOCKS5")
    return makeProxy(kCFProxyTypeSOCKS, host, port, kCFStreamSocketSOCKSVersion5);
  if (word == "SOCKS4")
    return makeProxy(kCFProxyTypeSOCKS, host, port, kCFStreamSocketSOCKSVersion4);
  return nullptr;
}

}  // namespace

CFArrayRef CFNetworkStandInCopyProxiesFromPacAnswer(const char* answer) {
  std::vector<CFTypeRef> entries;
  std::string text = answer ? answer : "";
  size_t start = 0;
  // The "<=" lets the text after the last ';' be read too. In "PROXY h:80;", the empty final piece
  // is then dropped by the whitespace test. A null or empty answer gives an empty array.
  while (start <= text.size()) {
    size_t semi = text.find(';', start);
    if (semi == std::string::npos) semi = text.size();
    std::string entry = text.substr(start, semi - start);
    size_t b = entry.find_first_not_of(" \t\r\n");
    if (b != std::string::npos)
      if (CFDictionaryRef d = entryOf(entry.substr(b))) entries.push_back(d);
    start = semi + 1;
  }
  CFArrayRef array =
      CFArrayCreate(nullptr, entries.data(), CFIndex(entries.size()), &kCFTypeArrayCallBacks);
  // The array holds its own references through kCFTypeArrayCallBacks, so the entries created here
  // are released.
  for (CFTypeRef e : entries) CFRelease(e);
  return array;
}
