#include "tqcore/uilibs/ui/mac/Font.h"

#import <AppKit/NSFontDescriptor.h>
#import <AppKit/NSFontManager.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSValue.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSExceptionShim.h"

namespace ui {

namespace {

// NSFontWeightTrait by weight class: 100, 200, ... 900.
const double weightTraits[9] = {-0.8, -0.6, -0.4, 0.0, 0.23, 0.23, 0.4, 0.62, 0.62};

int weightIndex(int weight) {
  int index = weight < 100 ? (weight - 150) / 100 : (weight - 50) / 100;
  return index < 0 ? 0 : index > 8 ? 8 : index;
}

bool isPlainStyle(const plat::Markup::Style& style) {
  return style.flags == 0 && style.size == 120 && style.weight == 400 && style.colour.isNull() &&
         style.background.isNull();
}

NSFont* fontWithTraits(NSFont* base, const plat::Markup::Style& style, int points) {
  NSNumber* symbolic =
      [NSNumber numberWithUnsignedInt:(style.flags & plat::Markup::Style::Italic) ? NSFontItalicTrait : 0];
  NSNumber* weight = [NSNumber numberWithDouble:weightTraits[weightIndex(style.weight)]];
  NSDictionary* traits =
      [NSDictionary dictionaryWithObjectsAndKeys:symbolic, NSFontSymbolicTrait, weight, NSFontWeightTrait, nil];
  NSDictionary* attributes = [NSDictionary
      dictionaryWithObjectsAndKeys:[base familyName], NSFontFamilyAttribute, traits, NSFontTraitsAttribute, nil];
  NSFont* font = nil;
  try {
    // GNUstep matches descriptors against its font list and may raise when
    // nothing fits; that counts as no font.
    os::catchingNSException([&] {
      font = [NSFont fontWithDescriptor:[NSFontDescriptor fontDescriptorWithFontAttributes:attributes]
                                   size:points];
    });
  } catch (const os::NSExceptionError&) {
    font = nil;
  }
  // GNUstep's matching ignores NSFontWeightTrait and answers the regular
  // face for a bold weight: such a font counts as none.
  if (font && style.weight >= 550 &&
      !([[NSFontManager sharedFontManager] traitsOfFont:font] & NSBoldFontMask))
    font = nil;
  return font;
}

}  // namespace

float systemFontSize() {
  static const float size = [NSFont systemFontSize];
  return size;
}

int fontPointSize(int size) {
  const int p = static_cast<int>(systemFontSize());
  const int product = size * p;
  return product >= 0 ? (product + 60) / 120 : (product - 60) / 120;
}

NSFont* getFont(const plat::Markup::Style& style) {
  const int points = fontPointSize(style.size);
  NSFont* base = [NSFont systemFontOfSize:points];
  if (isPlainStyle(style)) return base;
  NSFont* font = fontWithTraits(base, style, points);
  if (font) return font;
  return style.weight < 550 ? base : [NSFont boldSystemFontOfSize:points];
}

}  // namespace ui
