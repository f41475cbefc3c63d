#include "tqcore/uilibs/ui/mac/TextMeasurer.h"

#import <AppKit/NSLayoutManager.h>
#import <AppKit/NSStringDrawing.h>
#import <AppKit/NSTextContainer.h>
#import <AppKit/NSTextStorage.h>
#import <Foundation/NSDictionary.h>

#include <pthread.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/Font.h"

namespace ui {

namespace {

const CGFloat unbounded = FLT_MAX;

// The thread's layout objects, one key each; the values have no destructor
// (they live as long as the thread, which in this program is the main one).
struct ThreadKeys {
  pthread_key_t container;
  pthread_key_t storage;
  pthread_key_t layoutManager;

  ThreadKeys() {
    PLAT_ASSERT(pthread_key_create(&container, nullptr) == 0);
    PLAT_ASSERT(pthread_key_create(&storage, nullptr) == 0);
    PLAT_ASSERT(pthread_key_create(&layoutManager, nullptr) == 0);
  }
  ~ThreadKeys() {
    pthread_key_delete(layoutManager);
    pthread_key_delete(storage);
    pthread_key_delete(container);
  }
};

ThreadKeys threadKeys;

NSTextContainer* threadContainer() {
  return static_cast<NSTextContainer*>(pthread_getspecific(threadKeys.container));
}
NSTextStorage* threadStorage() {
  return static_cast<NSTextStorage*>(pthread_getspecific(threadKeys.storage));
}
NSLayoutManager* threadLayoutManager() {
  return static_cast<NSLayoutManager*>(pthread_getspecific(threadKeys.layoutManager));
}

void makeThreadObjects() {
  if (threadLayoutManager()) return;
  NSTextContainer* container = [[NSTextContainer alloc] initWithContainerSize:NSZeroSize];
  NSTextStorage* storage = [[NSTextStorage alloc] init];
  NSLayoutManager* layoutManager = [[NSLayoutManager alloc] init];
  [layoutManager addTextContainer:container];
  [storage addLayoutManager:layoutManager];
  pthread_setspecific(threadKeys.container, container);
  pthread_setspecific(threadKeys.storage, storage);
  pthread_setspecific(threadKeys.layoutManager, layoutManager);
}

int roundUp(CGFloat v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

TextMeasurer::TextMeasurer(NSTypesetterBehavior behavior) : behavior_(behavior) {
  makeThreadObjects();
}

NSSize TextMeasurer::measure(NSAttributedString* s, NSTypesetterBehavior behavior, float padding,
                             NSSize containerSize) const {
  if ([s length] == 0) return NSZeroSize;
  NSTextStorage* storage = threadStorage();
  NSTextContainer* container = threadContainer();
  NSLayoutManager* layoutManager = threadLayoutManager();
  if (!layoutManager) return NSZeroSize;
  [storage setAttributedString:s];
  [container setContainerSize:containerSize];
  if (padding >= 0) [container setLineFragmentPadding:padding];
  [layoutManager setTypesetterBehavior:behavior];
  [layoutManager glyphRangeForTextContainer:container];
  return [layoutManager usedRectForTextContainer:container].size;
}

NSSize TextMeasurer::measureForWidth(NSAttributedString* s, float width, float padding) const {
  return measure(s, behavior_, padding, NSMakeSize(width, unbounded));
}

NSSize TextMeasurer::measureForHeight(NSAttributedString* s, float height, float padding) const {
  return measure(s, behavior_, padding, NSMakeSize(unbounded, height > 1 ? height : 1));
}

int TextMeasurer::heightForWidth(NSAttributedString* s, int width, int padding) const {
  return roundUp(measureForWidth(s, width, padding).height);
}

int TextMeasurer::widthForHeight(NSAttributedString* s, int height, int padding) const {
  return roundUp(measureForHeight(s, height, padding).width);
}

int TextMeasurer::singleLineWidth(NSAttributedString* s, int padding) const {
  return roundUp(measure(s, behavior_, padding, NSMakeSize(unbounded, 1)).width);
}

NSSize TextMeasurer::measureString(NSString* s, NSFont* font, float height) const {
  if (!s) return NSZeroSize;
  NSDictionary* attributes = font ? [NSDictionary dictionaryWithObject:font forKey:NSFontAttributeName] : nil;
  NSAttributedString* text = [[[NSAttributedString alloc] initWithString:s attributes:attributes] autorelease];
  return measure(text, behavior_, -1, NSMakeSize(unbounded, height > 1 ? height : 1));
}

int TextMeasurer::lineHeight(NSFont* font) const {
  NSLayoutManager* layoutManager = threadLayoutManager();
  if (!layoutManager) return 0;
  [layoutManager setTypesetterBehavior:behavior_];
  return static_cast<int>([layoutManager defaultLineHeightForFont:font]);
}

int TextMeasurer::lineHeight(const plat::Markup::Style& style) const { return lineHeight(getFont(style)); }

void TextMeasurer::drawText(const char* text, const plat::Markup::Style& style, NSColor* colour,
                            const rfb::Rect& rect, int hAlign, int vAlign, int height) const {
  AttrString s(text, style, "contentText");
  if (s.isNull()) return;
  s.setLineBreakMode(NSLineBreakByTruncatingTail);
  s.setAlignment(hAlign == 1 ? NSCenterTextAlignment : hAlign == 2 ? NSRightTextAlignment : NSLeftTextAlignment);
  if (colour) s.setColour(colour);
  if (height == 0) {
    NSRect bounds = [s.get() boundingRectWithSize:NSMakeSize(2147483647.0, FLT_MAX)
                                          options:NSStringDrawingUsesLineFragmentOrigin];
    height = static_cast<int>(bounds.size.height);
  }
  const int y = rect.tl.y + ((rect.br.y - (height + rect.tl.y)) * vAlign) / 2;
  [s.get() drawInRect:NSMakeRect(rect.tl.x, y, rect.width(), height)];
}

NSTextStorage* TextMeasurer::threadTextStorage() { return threadStorage(); }

}  // namespace ui
