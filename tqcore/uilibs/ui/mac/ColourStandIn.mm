#include "tqcore/uilibs/ui/mac/ColourStandIn.h"

#include <cstring>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Colors.h"

namespace ui {

namespace {

NSColor* colourByName(const char* name) {
  if (!name) return nil;
  if (std::strcmp(name, "linkText") == 0) return [NSColor blueColor];
  plat::Color c;
  if (!plat::getColor(name, c)) return nil;
  return [NSColor colorWithCalibratedRed:c.red / 255.0 green:c.green / 255.0 blue:c.blue / 255.0 alpha:1.0];
}

}  // namespace

NSColor* getNSColor(const char* name, const char* fallbackName) {
  NSColor* colour = colourByName(name);
  return colour ? colour : colourByName(fallbackName);
}

}  // namespace ui
