// Stand-in for the Launch Services calls used: opening a URL with the
// desktop's opener, and the default handler of a URL scheme, kept as the
// desktop's "x-scheme-handler/<scheme>" entry of the user's mimeapps.list.
// URLs, schemes and bundle identifiers are UTF-8 std::string here.
#pragma once

#include <CoreServices/MacErrors.h>

#include <string>

// Opens url with the opener program (argument vector {opener, url}) and
// waits for it. A URL that CFURLCreateWithString would refuse, or one
// without a scheme, gives paramErr and runs nothing; an opener that cannot
// be run or exits non-zero gives kLSApplicationNotFoundErr. outLaunchedURL,
// when given, receives the URL that was opened.
OSStatus LSOpenCFURLRef(const std::string& url, std::string* outLaunchedURL);

// The opener program LSOpenCFURLRef runs; "xdg-open" unless set. Tests point
// it at a recording script.
void LSSetURLOpenerProgram(const std::string& program);

// Makes bundleID the default handler of scheme in
// "$XDG_CONFIG_HOME/mimeapps.list" (default "$HOME/.config"). The entry
// "x-scheme-handler/<scheme>=a.desktop;b.desktop;" lists the handlers in
// order of preference: bundleID moves to the front; an empty bundleID drops
// the front one, so the handler before it is the default again. A malformed
// scheme or identifier gives paramErr; a file that cannot be written gives
// kLSCannotSetInfoErr.
OSStatus LSSetDefaultHandlerForURLScheme(const std::string& scheme, const std::string& bundleID);

// The bundle identifier of the scheme's default handler (the front of its
// list) in the user's mimeapps.list, "" when there is none.
std::string LSCopyDefaultHandlerForURLScheme(const std::string& scheme);
