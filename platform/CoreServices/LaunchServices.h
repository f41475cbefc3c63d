// Stand-in for the Launch Services calls used: opening a URL with the
// desktop's opener, and the default handler of a URL scheme, kept as the
// desktop's "x-scheme-handler/<scheme>" entry of the user's mimeapps.list.
#pragma once

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreServices/MacErrors.h>

// Opens inURL with the opener program (argument vector {opener, url}) and
// waits for it. A null URL or one without a scheme gives paramErr and runs
// nothing; an opener that cannot be run or exits non-zero gives
// kLSApplicationNotFoundErr. outLaunchedURL, when given, receives the URL
// that was opened (retained for the caller).
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL);

// Not part of Launch Services: the opener program LSOpenCFURLRef runs;
// "xdg-open" unless set. Tests point it at a recording script.
void LSSetURLOpenerProgram(const char* program);

// Makes inHandlerBundleID the default handler of inURLScheme in
// "$XDG_CONFIG_HOME/mimeapps.list" (default "$HOME/.config"). The entry
// "x-scheme-handler/<scheme>=a.desktop;b.desktop;" lists the handlers in
// order of preference: the identifier moves to the front; an empty one drops
// the front one, so the handler before it is the default again. A null or
// malformed scheme or identifier gives paramErr; a file that cannot be
// written gives kLSCannotSetInfoErr.
OSStatus LSSetDefaultHandlerForURLScheme(CFStringRef inURLScheme, CFStringRef inHandlerBundleID);

// The bundle identifier of the scheme's default handler (the front of its
// list) in the user's mimeapps.list, a new string the caller releases; null
// when there is none.
CFStringRef LSCopyDefaultHandlerForURLScheme(CFStringRef inURLScheme);
