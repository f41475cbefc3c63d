// mui::MuCommonMac: the platform part every Cocoa element back-end gives its
// element. It holds the element's view (owned by the back-end) and the
// insets by which the view's frame is larger than the element's rectangle
// (a pop-up button's bezel is smaller than its frame), and turns the
// element's geometry, visibility, enabling, focus, tool-tip and repaint
// operations into the view's. Objective-C++ only; main thread.
//
// A back-end's constructor makes its view, then
//   setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
// and a container adds a child's view with
//   [content addSubview:MuCommonMac::getView(child, true)];
#pragma once

#import <AppKit/NSView.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/MuCommon.h"
#include "tqcore/uilibs/ui/mac/TextMeasurer.h"

namespace mui {

class MuElement;

class MuCommonMac : public MuCommon {
public:
  // element and view are not owned. leadingInset is (left, top),
  // trailingInset (right, bottom).
  MuCommonMac(MuElement* element, NSView* view, Point leadingInset, Point trailingInset);
  ~MuCommonMac() override;
  MuCommonMac(const MuCommonMac&) = delete;
  MuCommonMac& operator=(const MuCommonMac&) = delete;

  void setVisible(bool visible) override;
  bool isVisible() const override;
  // Only an NSControl is enabled or disabled; other views stay as they are.
  void setEnabled(bool enabled) override;
  void setFocus() override;
  bool hasFocus() const override;
  void setToolTip(const char* text) override;
  void setSize(Size size) override;
  Size getSize() const override;
  // One space in the default font: a default the back-ends override.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // Top-down in the superview, which should be flipped (a warning if not).
  void setPosition(Point position) override;
  Point getPosition() const override;
  void applyStyle() override {}
  void scrollToVisible(const Rect& rect) override;
  void repaint(const Rect& rect) override;

  MuElement* getElement() const { return element_; }
  NSView* getNSView() const { return view_; }
  const ui::TextMeasurer& getTextMeasurer() const { return measurer_; }
  Point getLeadingInset() const { return leading_; }
  Point getTrailingInset() const { return trailing_; }
  void setInsets(Point leadingInset, Point trailingInset);

  // The view of element: nil when it has no platform part, a fatal
  // assertion then when assertCommon is true. A null element is fatal.
  static NSView* getView(const MuElement* element, bool assertCommon);
  // The element of root's tree (root first, then each container's children
  // in order, depth first) whose view is view; null when none. Children
  // without a platform part (spacers) are passed over.
  static MuElement* findElement(MuElement* root, NSView* view);

private:
  MuElement* element_;
  NSView* view_;
  ui::TextMeasurer measurer_;
  Point leading_;
  Point trailing_;
};

// The style that applies to element: its own, else the nearest ancestor's;
// null when neither it nor an ancestor has one.
const plat::Markup::Style* findStyle(const MuElement* element);
// The same, the default style when none applies.
const plat::Markup::Style& styleOrDefaults(const MuElement* element);

}  // namespace mui
