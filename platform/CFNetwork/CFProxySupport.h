// Stand-in for CFNetwork's proxy support: the system proxy settings
// dictionary and the execution of proxy auto-configuration (PAC) scripts.
#pragma once

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFError.h"
#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/CFURL.h"

// Keys and values of the proxy dictionaries a PAC execution answers with.
extern const CFStringRef kCFProxyTypeKey;
extern const CFStringRef kCFProxyHostNameKey;
extern const CFStringRef kCFProxyPortNumberKey;
extern const CFStringRef kCFProxyTypeNone;
extern const CFStringRef kCFProxyTypeHTTP;
extern const CFStringRef kCFProxyTypeHTTPS;
extern const CFStringRef kCFProxyTypeSOCKS;
extern const CFStringRef kCFStreamPropertySOCKSVersion;
extern const CFStringRef kCFStreamSocketSOCKSVersion4;
extern const CFStringRef kCFStreamSocketSOCKSVersion5;

struct CFStreamClientContext {
  CFIndex version;
  void* info;
  void* (*retain)(void* info);
  void (*release)(void* info);
  CFStringRef (*copyDescription)(void* info);
};

// The answer of a PAC execution: a list of proxy dictionaries, or an error.
// Both are released by the stand-in after the call.
typedef void (*CFProxyAutoConfigurationResultCallback)(void* client, CFArrayRef proxyList,
                                                       CFErrorRef error);

// A new dictionary of the current proxy settings (keys "HTTPEnable",
// "HTTPProxy", "HTTPPort", the same for "HTTPS" and "SOCKS",
// "ExceptionsList", "ExcludeSimpleHostnames", "ProxyAutoConfigEnable",
// "ProxyAutoConfigURLString"); see CFNetworkStandIn.h for where they come
// from on this platform.
CFDictionaryRef CFNetworkCopySystemProxySettings();

// Fetches the script at proxyAutoConfigURL and runs FindProxyForURL for
// targetURL; the answer arrives through cb, from the returned run-loop
// source once it is scheduled on a run loop. Releasing the source before
// the answer abandons the execution. Null when the URLs are null.
CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationURL(
    CFURLRef proxyAutoConfigURL, CFURLRef targetURL, CFProxyAutoConfigurationResultCallback cb,
    CFStreamClientContext* clientContext);
