// Small bridges between the os layer and Foundation/CoreFoundation: the
// application bundle's paths and identifier, and conversions between UTF-8
// texts and NSString/CFString. Log source "osNSUtil". The NSString functions
// are in Objective-C++ (NSUtil.mm); C++ callers see NSString as an opaque
// class of the same name.
#pragma once

#include "CoreFoundation/CFString.h"
#include "tqcore/base/plat/String.h"

#ifdef __OBJC__
@class NSString;
#else
class NSString;
#endif

namespace os {

// The bundle rules are worked out from the executable's path
// (os/MainBundle.h): "X.app/Contents/MacOS/<exe>" is the bundle "X.app".

// The application bundle's path as UTF-8; null when the executable is not in
// a bundle, and then with mustExist plat::Exception "App bundle not found".
plat::String getBundlePath(bool mustExist);
// The directory of the resource files (the bundle's "Contents/Resources", or
// the executable's directory).
plat::String getResourceDir();
// The bundle identifier, null when there is none.
plat::String getBundleIdentifier();

// The canonical precomposed form of s as UTF-8.
plat::String precomposedUtf8(NSString* s);

// An autoreleased NSString of text (length < 0: up to the NUL, else length
// bytes); null text gives null. Bytes that are not valid UTF-8 are repaired
// (each bad sequence becomes U+FFFD) and tried again; a second refusal
// throws plat::BadUtf8 "Bad UTF-8 string".
NSString* nsStringFromUtf8(const char* text, int length = -1);
// The UTF-8 text of s, valid while s lives; null for a null s.
const char* utf8FromNsString(NSString* s);

// A new UTF-8 copy of s; null for a null s (or a string that cannot be
// converted).
plat::String cfStringToUtf8(CFStringRef s);

// The two string worlds are apart here (CoreFoundation is our own, NSString
// is gnustep-base's): they meet through UTF-8, never by a cast.
// An autoreleased NSString with the text of s; nil for a null s.
NSString* nsStringFromCfString(CFStringRef s);
// A new CFString (the caller releases it) with the text of s; null for nil.
CFStringRef cfStringFromNsString(NSString* s);

// When the main bundle's information dictionary is mutable, sets its
// "LSUIElement" entry to value (1: the application runs as an agent,
// without a Dock icon).
void setAppIsAgent(int value);

}  // namespace os
