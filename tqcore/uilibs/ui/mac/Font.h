// Fonts of text styles for the Cocoa back-ends: the system font size every
// text size derives from, the point size of a style size (in 1/120 of the
// system size) and the NSFont of a plat::Markup::Style. Objective-C++ only.
#pragma once

#import <AppKit/NSFont.h>

#include "tqcore/base/3rdparty/xml/Markup.h"

namespace ui {

// +[NSFont systemFontSize], read once on first use (after the application
// has registered its defaults: "NSFontSize" 13 on GNUstep).
float systemFontSize();

// The points of a style size: (size x P + 60) / 120 with P the system font
// size truncated, rounded half away from zero. Size 60 at 13 points gives 7.
int fontPointSize(int size);

// The font of style: the system font at the style's point size for the
// default style; otherwise the system font's family with the style's
// weight and italic traits, falling back to the system font (weights below
// 550) or the bold system font.
NSFont* getFont(const plat::Markup::Style& style);

}  // namespace ui
