#include "tqcore/uilibs/ui/mac/TextView.h"

#import <AppKit/NSGraphics.h>
#import <AppKit/NSLayoutManager.h>
#import <AppKit/NSTextContainer.h>

#include <exception>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

// The Mac's rollover selection button of text views, which GNUstep lacks;
// asked for only where the view answers it.
@protocol TqRolloverSelection
- (void)setUsesRolloverButtonForSelection:(BOOL)flag;
@end

namespace {

plat::LogSrc& viewLog() {
  static plat::LogSrc src("TextView");
  return src;
}
plat::LogSrc& delegateLog() {
  static plat::LogSrc src("TextViewDelegate");
  return src;
}
plat::LogSrc& registeredViewLog = viewLog();
plat::LogSrc& registeredDelegateLog = delegateLog();

// Runs f, logging what it throws on log; false when it threw.
template <class F>
bool guarded(plat::LogSrc& log, F&& f) {
  try {
    f();
    return true;
  } catch (const plat::Exception& e) {
    log.error("Unhandled exception: %s", e.displayText().str());
  } catch (const std::exception& e) {
    log.error("Unhandled exception: %s", e.what());
  }
  return false;
}

}  // namespace

@implementation TextViewOC

- (BOOL)acceptsFirstResponder {
  ui::TextView::Callback* cb = cxx ? cxx->callback() : nullptr;
  if (!cb) return [super acceptsFirstResponder];
  bool answer = false;
  guarded(viewLog(), [&] { answer = cb->acceptsFirstResponder(self); });
  return answer;
}

- (BOOL)canBecomeKeyView {
  ui::TextView::Callback* cb = cxx ? cxx->callback() : nullptr;
  if (!cb) return [super canBecomeKeyView];
  bool answer = false;
  guarded(viewLog(), [&] { answer = cb->canBecomeKeyView(self); });
  return answer;
}

- (void)keyDown:(NSEvent*)event {
  if (!cxx) return;
  ui::TextView::Callback* cb = cxx->callback();
  bool consumed = false;
  if (cb && !guarded(viewLog(), [&] { consumed = cb->keyDown(self, event); })) return;
  if (!consumed) [super keyDown:event];
}

- (BOOL)becomeFirstResponder {
  BOOL answer = [super becomeFirstResponder];
  if (answer) [self setNeedsDisplay:YES];
  return answer;
}

- (BOOL)resignFirstResponder {
  BOOL answer = [super resignFirstResponder];
  if (answer) [self setNeedsDisplay:YES];
  return answer;
}

- (void)drawRect:(NSRect)rect {
  [super drawRect:rect];
  if (cxx && cxx->drawFocusRing() && ui::isFocused(self)) {
    NSSetFocusRingStyle(NSFocusRingOnly);
    NSRectFill([[self layoutManager] usedRectForTextContainer:[self textContainer]]);
  }
}

@end

@implementation TextViewDelegateOC

- (BOOL)textView:(NSTextView*)view clickedOnLink:(id)link atIndex:(NSUInteger)index {
  if (!cxx) return NO;
  bool answer = true;
  ui::TextViewDelegate* delegate = cxx;
  guarded(delegateLog(), [&] { answer = delegate->clickedOnLink(view, link, index); });
  return answer;
}

- (NSArray*)textView:(NSTextView*)view
    willChangeSelectionFromCharacterRanges:(NSArray*)oldRanges
                         toCharacterRanges:(NSArray*)newRanges {
  if (!cxx) return newRanges;
  bool keep = false;
  ui::TextViewDelegate* delegate = cxx;
  guarded(delegateLog(), [&] { keep = delegate->keepSelection(view, oldRanges, newRanges); });
  return keep ? oldRanges : newRanges;
}

@end

namespace ui {

TextView::TextView(Callback* callback, bool selectable, bool label)
    : measurer_(NSTypesetterLatestBehavior), callback_(callback) {
  view_.resetAdopting([[TextViewOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]);
  TextViewOC* view = view_.get();
  view->cxx = this;
  [view setContinuousSpellCheckingEnabled:NO];
  [view setSelectable:selectable];
  if (label) {
    [[view textContainer] setLineFragmentPadding:0];
    [view setDrawsBackground:NO];
    [view setEditable:NO];
    if ([view respondsToSelector:@selector(setUsesRolloverButtonForSelection:)]) {
      id rollover = view;
      [rollover setUsesRolloverButtonForSelection:NO];
    }
  }
}

TextView::~TextView() { view_.get()->cxx = nullptr; }

NSTextView* TextView::view() const { return view_.get(); }

NSTextStorage* TextView::textStorage() const { return [view_.get() textStorage]; }

CGFloat TextView::lineFragmentPadding() const { return [[view_.get() textContainer] lineFragmentPadding]; }

int TextView::heightForWidth(int width) const {
  return measurer_.heightForWidth(textStorage(), width, static_cast<int>(lineFragmentPadding()));
}

int TextView::widthForHeight(int height) const {
  return measurer_.widthForHeight(textStorage(), height, static_cast<int>(lineFragmentPadding()));
}

TextViewDelegateAttachment::TextViewDelegateAttachment(TextViewDelegate* delegate, NSTextView* view)
    : bridge_([[TextViewDelegateOC alloc] init], delegate), view_(view) {
  [view_ setDelegate:bridge_.get()];
}

// The view lets go of the bridge first; then the holder cuts the bridge's
// way back and releases it.
TextViewDelegateAttachment::~TextViewDelegateAttachment() { [view_ setDelegate:nil]; }

}  // namespace ui
