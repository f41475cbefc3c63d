// mui::MuOutputViewMac: the Cocoa back-end of mui::MuOutputView, a
// read-only, selectable NSTextView of plain text in the fixed-pitch font,
// a column for each character (no ligatures), without wrapping, as the
// document view of a bezelled NSScrollView with both scrollers. The text
// is laid out once when it is set (never measured for the element's
// preferred size); the text and every new size of the view scroll to its
// last line. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSScrollView.h>
#import <AppKit/NSTextView.h>

#include <memory>

#include "tqcore/uilibs/mui/MuOutputView.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

namespace mui {

class MuOutputViewMac : public MuOutputView, private ui::ViewNotify {
public:
  MuOutputViewMac(MuContainer* parent, const char* id);
  ~MuOutputViewMac() override;

  // The muOutputViewFactory creator.
  static MuOutputView* create(MuContainer* parent, const char* id);

  // The text view's string and font, laid out; then the base's.
  void setText(const char* text) override;
  // The clip view's bottom reaches the text view's.
  bool showsEnd() const override;
  // "contentBg" behind the text, "contentText" for it, unless the style
  // says otherwise.
  void applyStyle() override;

  NSScrollView* getScrollView() const { return scrollView_.get(); }
  NSTextView* getTextView() const { return textView_.get(); }

protected:
  void scrollToEnd() override;

private:
  void viewFrameChanged(NSView* view) override;
  // The text view at least as large as the visible area, as large as its
  // text.
  void fitTextView();

  ui::RetainPtr<NSScrollView> scrollView_;
  ui::RetainPtr<NSTextView> textView_;
  std::unique_ptr<ui::ViewNotifyCxx> notifier_;
};

}  // namespace mui
