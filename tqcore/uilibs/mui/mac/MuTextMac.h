// mui::MuTextMac: the Cocoa rich text, a read-only text view showing the
// element's markup with its links in the markup's own look. A click on a
// link hands its target to the element's link handler. The view is
// selectable when the element's flags ask for it or the text has a link
// (a text view passes clicks on links on only while selectable).
// Objective-C++; main thread.
#pragma once

#import <AppKit/NSTextView.h>

#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/ui/mac/TextView.h"

namespace mui {

class MuTextMac : public MuText, private ui::TextViewDelegate, private ui::TextView::Callback {
public:
  // text (null: none) is shown literally, not read as markup.
  MuTextMac(MuContainer* parent, const char* id, const char* text,
            plat::Markup::LinkCallback* linkHandler, uint32_t flags);

  // The muTextFactory creator; the generic create function sets the markup.
  static MuText* create(MuContainer* parent, const char* id, const char* markup,
                        plat::Markup::LinkCallback* linkHandler, uint32_t flags);

  // The base's, then shows the markup.
  void setText(const char* markup) override;
  // A background colour of the style fills the view.
  void applyStyle() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  NSTextView* getTextView() const { return textView.view(); }

private:
  // ui::TextViewDelegate
  bool clickedOnLink(NSTextView* view, id link, NSUInteger index) override;
  bool keepSelection(NSTextView* view, NSArray* oldRanges, NSArray* newRanges) override;
  // ui::TextView::Callback: focus only while selectable; keys are the view's.
  bool acceptsFirstResponder(NSTextView* view) override;
  bool canBecomeKeyView(NSTextView* view) override;
  bool keyDown(NSTextView* view, NSEvent* event) override;

  ui::TextView textView;
  ui::TextViewDelegateAttachment delegate;
};

}  // namespace mui
