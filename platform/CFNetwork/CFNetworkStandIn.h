// Controls of the CFNetwork stand-in that the real framework does not have:
// where the system proxy settings come from, the limits of PAC execution,
// and the parsers behind both (exposed for tests and fuzzing).
#pragma once

#include <cstddef>
#include <functional>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"

// Makes CFNetworkCopySystemProxySettings answer a copy of settings (retained
// until replaced); null returns to the platform's own settings: the settings
// file when one is set, else the environment.
void CFNetworkStandInSetSystemProxySettings(CFDictionaryRef settings);
// Makes CFNetworkCopySystemProxySettings read the file at path (null: none)
// whenever no dictionary is set. A file that cannot be read gives an empty
// dictionary.
void CFNetworkStandInSetSettingsFile(const char* path);

// The settings of a settings file's text: "Key = value" lines ('#' starts a
// comment line; lines without '=' are ignored). A value "true" or "false"
// is a boolean, a decimal integer a number, the value of "ExceptionsList"
// an array of the texts between commas, anything else a string.
//   "HTTPSProxy = p\nHTTPSPort = 8080\nExceptionsList = *.local, 10.0.0.0/8"
CFDictionaryRef CFNetworkStandInCopySettingsFromText(const char* text);
// The settings of the usual proxy environment, read through getEnv (a null
// answer is an unset variable): http_proxy, https_proxy and all_proxy (each
// also in upper case, the lower-case one first) give the HTTP, HTTPS and
// (for a socks scheme in all_proxy) SOCKS entries; an http all_proxy fills
// HTTP and HTTPS where those are unset; no_proxy gives ExceptionsList.
// User names and paths in the URLs are dropped.
CFDictionaryRef CFNetworkStandInCopySettingsFromEnvironment(
    const std::function<const char*(const char*)>& getEnv);

// The proxy dictionaries of a FindProxyForURL answer such as
// "PROXY h:8080; SOCKS5 s:1080; DIRECT", in order: "DIRECT" gives
// kCFProxyTypeNone; "PROXY" and "HTTP" kCFProxyTypeHTTP; "HTTPS"
// kCFProxyTypeHTTPS; "SOCKS" and "SOCKS5" kCFProxyTypeSOCKS (version 5),
// "SOCKS4" SOCKS version 4. Entries that are not understood, or whose
// endpoint has no valid port, are skipped.
CFArrayRef CFNetworkStandInCopyProxiesFromPacAnswer(const char* answer);

// Limits of one PAC execution (script fetch and run, in a child process):
// the wall-clock and CPU seconds (default 60), and the bytes the script
// engine may hold (default 32 MiB). Scripts larger than 1 MiB are refused.
void CFNetworkStandInSetPacLimits(int seconds, size_t memoryBytes);
