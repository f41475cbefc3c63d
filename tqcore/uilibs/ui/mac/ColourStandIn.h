// Colour lookup for drawing, until the system colours of the ui layer take
// its place: ui::getNSColor of a colour name or "#rrggbb" text with a
// fallback name. "linkText" is the link blue; every other name is what
// plat::getColor knows. Objective-C++ only.
#pragma once

#import <AppKit/NSColor.h>

namespace ui {

// The colour of name, else that of fallbackName; nil when neither resolves.
NSColor* getNSColor(const char* name, const char* fallbackName);

}  // namespace ui
