// ui::TextView: the NSTextView the Cocoa back-ends show rich and selectable
// text in (labels, hyperlink buttons, rich-text blocks), sized by the text
// measurer; its owner decides through a callback whether it takes the
// focus and the keys. ui::TextViewDelegateAttachment hands link clicks and
// selection changes of a text view to a ui::TextViewDelegate. An exception
// thrown by a callback is logged as "Unhandled exception: %s" ("TextView",
// "TextViewDelegate") and never reaches Cocoa. Objective-C++; main thread.
#pragma once

#import <AppKit/NSTextView.h>

#include "tqcore/uilibs/ui/mac/BridgePtr.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/TextMeasurer.h"

@class TextViewOC;
@class TextViewDelegateOC;

namespace ui {

class TextView {
public:
  // The owner's say over the view; every answer falls back to the view's own.
  class Callback {
  public:
    virtual ~Callback() {}
    virtual bool acceptsFirstResponder(NSTextView* view) = 0;
    virtual bool canBecomeKeyView(NSTextView* view) = 0;
    // True when the owner consumed the key.
    virtual bool keyDown(NSTextView* view, NSEvent* event) = 0;
  };

  // A view of frame (0, 0, 1, 1) without spell checking; a label is
  // read-only, without background or line-fragment padding. callback (not
  // owned) may be null.
  TextView(Callback* callback, bool selectable, bool label);
  ~TextView();
  TextView(const TextView&) = delete;
  TextView& operator=(const TextView&) = delete;

  NSTextView* view() const;
  NSTextStorage* textStorage() const;
  CGFloat lineFragmentPadding() const;
  // The height of the text at width, and the width at height, rounded up.
  int heightForWidth(int width) const;
  int widthForHeight(int height) const;

  // While set, the focused view draws the focus ring around its text.
  void setDrawFocusRing(bool draw) { drawFocusRing_ = draw; }
  bool drawFocusRing() const { return drawFocusRing_; }
  Callback* callback() const { return callback_; }

private:
  RetainPtr<TextViewOC> view_;
  TextMeasurer measurer_;
  Callback* callback_;
  bool drawFocusRing_ = false;
};

// What a text view tells its delegate.
class TextViewDelegate {
public:
  virtual ~TextViewDelegate() {}
  // True when the click was handled.
  virtual bool clickedOnLink(NSTextView* view, id link, NSUInteger index) = 0;
  // True keeps oldRanges (NSValues of NSRange) instead of newRanges.
  virtual bool keepSelection(NSTextView* view, NSArray* oldRanges, NSArray* newRanges) = 0;
};

// Makes delegate (not owned) the delegate of view (not retained) for the
// attachment's life.
class TextViewDelegateAttachment {
public:
  TextViewDelegateAttachment(TextViewDelegate* delegate, NSTextView* view);
  ~TextViewDelegateAttachment();
  TextViewDelegateAttachment(const TextViewDelegateAttachment&) = delete;
  TextViewDelegateAttachment& operator=(const TextViewDelegateAttachment&) = delete;

private:
  BridgePtr<TextViewDelegateOC> bridge_;
  NSTextView* view_;
};

}  // namespace ui

@interface TextViewOC : NSTextView {
@public
  ui::TextView* cxx;
}
@end

@interface TextViewDelegateOC : NSObject {
@public
  ui::TextViewDelegate* cxx;
}
// cxx's clickedOnLink; NO without cxx, YES when it throws.
- (BOOL)textView:(NSTextView*)view clickedOnLink:(id)link atIndex:(NSUInteger)index;
// oldRanges when cxx's keepSelection answers true, else newRanges.
- (NSArray*)textView:(NSTextView*)view
    willChangeSelectionFromCharacterRanges:(NSArray*)oldRanges
                         toCharacterRanges:(NSArray*)newRanges;
@end
