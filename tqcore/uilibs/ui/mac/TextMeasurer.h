// ui::TextMeasurer: sizes and drawing of attributed text for the Cocoa
// back-ends. Each thread has one text container, text storage and layout
// manager, made by the first measurer built on it and kept for the
// thread's life; a measurer only holds the typesetter behaviour to lay out
// with. Objective-C++ only.
//   ui::TextMeasurer m;
//   int h = m.heightForWidth(s.get(), 200, 0);  // whole lines of s in 200 points
#pragma once

#import <AppKit/NSAttributedString.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSFont.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/rfb/Rect.h"

@class NSTextStorage;

namespace ui {

class TextMeasurer {
public:
  // Makes the thread's layout objects when it has none yet.
  explicit TextMeasurer(NSTypesetterBehavior behavior = NSTypesetterLatestBehavior);

  // The used size of s laid out in a container of containerSize with
  // line-fragment padding (a negative padding leaves the container's as it
  // is). An empty or nil s measures (0, 0) and leaves the layout objects
  // alone.
  NSSize measure(NSAttributedString* s, NSTypesetterBehavior behavior, float padding,
                 NSSize containerSize) const;
  // In a container width wide, of unbounded height.
  NSSize measureForWidth(NSAttributedString* s, float width, float padding) const;
  // In a container of unbounded width, height (at least 1) high.
  NSSize measureForHeight(NSAttributedString* s, float height, float padding) const;
  // The used height for width, rounded up.
  int heightForWidth(NSAttributedString* s, int width, int padding) const;
  // The used width for height, rounded up.
  int widthForHeight(NSAttributedString* s, int height, int padding) const;
  // The width of s on one line, rounded up.
  int singleLineWidth(NSAttributedString* s, int padding) const;
  // The used size of s in font, in a container height high (unbounded width).
  NSSize measureString(NSString* s, NSFont* font, float height) const;

  // The layout manager's default line height of font, truncated; 0 when the
  // thread has no layout manager.
  int lineHeight(NSFont* font) const;
  int lineHeight(const plat::Markup::Style& style) const;

  // Draws text in style into the current focus, truncated at its tail:
  // colour (nil: the style's) replaces the text colour; hAlign 1 centre, 2
  // right, else left; vAlign 0 top, 1 middle, 2 bottom within rect; height
  // 0 takes the text's own bounding height.
  void drawText(const char* text, const plat::Markup::Style& style, NSColor* colour,
                const rfb::Rect& rect, int hAlign, int vAlign, int height) const;

  // The calling thread's text storage; nil before its first measurer.
  static NSTextStorage* threadTextStorage();

private:
  NSTypesetterBehavior behavior_;
};

}  // namespace ui
