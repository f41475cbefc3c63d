#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

#import <AppKit/NSColorSpace.h>
#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include <cstring>
#include <mutex>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"

namespace ui {

namespace {

struct SystemColour {
  const char* name;
  NSColor* (*color)();
};

const SystemColour kSystemColours[] = {
    {"contentBg", [] { return [NSColor textBackgroundColor]; }},
    {"contentText", [] { return [NSColor textColor]; }},
    {"disabledText", [] { return [NSColor placeholderTextColor]; }},
    {"buttonBg", [] { return [NSColor windowBackgroundColor]; }},
    {"buttonText", [] { return [NSColor labelColor]; }},
    {"selectedBg", [] { return [NSColor selectedTextBackgroundColor]; }},
    {"selectedText", [] { return [NSColor selectedTextColor]; }},
    {"inactiveBg", [] { return [NSColor windowBackgroundColor]; }},
    {"inactiveBd", [] { return [NSColor windowFrameColor]; }},
    {"linkText", [] { return [NSColor linkColor]; }},
};

}  // namespace

void installSysColorsMac() {
  static std::once_flag once;
  std::call_once(once, [] { plat::setSysColorsImpl(new SysColorsMac); });  // lives until exit
}

bool SysColorsMac::getColor(const char* name, plat::Color& out) {
  os::AutoreleasePool pool;
  NSColor* color = getSystemNSColor(name);
  if (!color)
    return false;
  out = getRGB(color);
  return true;
}

bool SysColorsMac::isDarkMode() {
  os::AutoreleasePool pool;
  NSString* style = [[NSUserDefaults standardUserDefaults] stringForKey:@"AppleInterfaceStyle"];
  const char* text = os::utf8FromNsString(style);
  return text && strcmp(text, "Dark") == 0;
}

NSColor* getSystemNSColor(const char* name) {
  if (!name)
    return nil;
  for (const SystemColour& entry : kSystemColours)
    if (strcmp(entry.name, name) == 0)
      return entry.color();
  return nil;
}

NSColor* getNSColorByName(const char* name) {
  NSColor* color = getSystemNSColor(name);
  if (color)
    return color;
  plat::Color rgb;
  if (!plat::getColor(name, rgb))
    return nil;
  return [NSColor colorWithCalibratedRed:rgb.red / 255.0
                                   green:rgb.green / 255.0
                                    blue:rgb.blue / 255.0
                                   alpha:1.0];
}

NSColor* getNSColor(const char* name, const char* fallbackName) {
  NSColor* color = getNSColorByName(name);
  return color ? color : getNSColorByName(fallbackName);
}

plat::Color getRGB(NSColor* color) {
  plat::Color out;
  NSColor* rgb = [color colorUsingColorSpace:[NSColorSpace genericRGBColorSpace]];
  if (!rgb)
    return out;
  CGFloat red = 0, green = 0, blue = 0, alpha = 0;
  [rgb getRed:&red green:&green blue:&blue alpha:&alpha];
  out.red = static_cast<int32_t>(red * 255);
  out.green = static_cast<int32_t>(green * 255);
  out.blue = static_cast<int32_t>(blue * 255);
  return out;
}

}  // namespace ui
