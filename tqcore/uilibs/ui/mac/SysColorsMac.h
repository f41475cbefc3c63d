// The Mac's colours for the whole user interface: ui::SysColorsMac answers
// plat::getColor for the ten system colour names ("contentBg", "linkText",
// ...) from AppKit's colours and plat::isDarkMode from the user default
// "AppleInterfaceStyle"; ui::getNSColor gives drawing code an NSColor for a
// colour name or "#rrggbb" text, with a fallback name. ui::AppLoop registers one
// SysColorsMac as it is built (never before main: a program that also runs
// headless, or without any loop, keeps the platform's colours).
//   NSColor* c = ui::getNSColor(style.colour, "contentText");
// Objective-C++ only.
#pragma once

#import <AppKit/NSColor.h>

#include "tqcore/base/plat/Colors.h"

namespace ui {

class SysColorsMac : public plat::SysColors {
public:
  // The colour of a system colour name in AppKit's generic RGB space, each
  // component times 255 truncated; false for any other name and for null.
  bool getColor(const char* name, plat::Color& out) override;
  // True exactly when the user default "AppleInterfaceStyle" is "Dark";
  // read at every call, nothing is cached.
  bool isDarkMode() override;
  bool isDarkTheme() override { return isDarkMode(); }
};

// Registers the process's one SysColorsMac with plat::setSysColorsImpl;
// later calls do nothing.
void installSysColorsMac();

// The AppKit colour behind a system colour name, nil for any other name.
NSColor* getSystemNSColor(const char* name);

// The system colour of name, else the colour plat::getColor parses or looks
// up, as a calibrated RGB colour with alpha 1; nil when neither knows it.
NSColor* getNSColorByName(const char* name);

// The colour of name, else that of fallbackName; nil when neither resolves.
//   ui::getNSColor("#808080", "contentBg")  // calibrated 128/255 grey
NSColor* getNSColor(const char* name, const char* fallbackName);

// The 0-255 components of color in the generic RGB space (each component
// times 255, truncated); 0, 0, 0 for nil or a colour that has no RGB form.
plat::Color getRGB(NSColor* color);

}  // namespace ui
