// mui::MuFrameMac: the Cocoa frame around one child. A titled frame (style
// 1) is an NSBox whose content is the background view; the other styles are
// the background view alone, which draws the style's background colour and
// the style's grey border lines (header: bottom, footer: top, bordered: all
// four). The background view hands its mouse events to the element.
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSBox.h>
#import <AppKit/NSView.h>

#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/ui/mac/MouseHandlerMac.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

@class BackgroundFrameOC;

namespace mui {

class MuFrameMac : public MuFrame, public ui::ViewNotify {
public:
  MuFrameMac(MuContainer* parent, const char* id, const char* label, int style);
  ~MuFrameMac() override;

  // The muFrameFactory creator.
  static MuFrame* create(MuContainer* parent, const char* id, const char* label, int style);

  // The child's preferred size across the space less the decoration, plus
  // the decoration (the box's border and title, and the margins).
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  void applyStyle() override;
  void addChild(MuElement* element) override;
  void removeChild(MuElement* element) override;
  // The background view's top-left corner in the box; (0, 0) without one.
  Point getChildOrigin() const override;
  // The child fills the background view less the margins.
  void layoutChildren() override;
  void viewFrameChanged(NSView* view) override;

  NSBox* box() const { return box_.get(); }
  NSView* background() const;
  ui::MouseHandlerMac& mouseHandler() { return mouseHandler_; }

private:
  Size decoration() const;

  ui::RetainPtr<NSBox> box_;
  ui::RetainPtr<BackgroundFrameOC> background_;
  ui::ViewNotifyCxx notifier_;
  ui::MouseHandlerMac mouseHandler_;
  Size boxDecoration_;  // the box's border and title at a roomy size
};

}  // namespace mui

@interface BackgroundFrameOC : MouseRoutedViewOC {
@public
  mui::MuFrameMac* cxx;  // not owned; may be null
}
@end
