// mui::MuSplitterMac: the Cocoa back-end of mui::MuSplitter. Its one view
// holds the panes' views, draws the dividers between them at the positions
// the generic splitter computes (solid, or two-tone for style 2), puts the
// resize cursor over them, and turns mouse events into the generic
// splitter's drags (the view is a ui::CustomView whose mouse events reach
// the element). Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSView.h>

#include "tqcore/uilibs/mui/MuSplitter.h"
#include "tqcore/uilibs/ui/mac/CustomView.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

namespace mui {

class MuSplitterMac : public MuSplitter, public ui::CustomView::Callback, public ui::ViewNotify {
public:
  MuSplitterMac(MuContainer* parent, const char* id, bool vertical, int style, uint32_t flags);
  ~MuSplitterMac() override;

  // The muSplitterFactory creator.
  static MuSplitter* create(MuContainer* parent, const char* id, bool vertical, int style,
                            uint32_t flags);

  // The pane's view joins (leaves) the splitter's view.
  void addChild(MuElement* element) override;
  void removeChild(MuElement* element) override;
  // A shown pane's view goes back above the nearest visible pane's before
  // it (the bottom when there is none); a hidden one leaves the view.
  void setPaneVisible(bool visible, int index) override;
  // The window's cursor rectangles are off while a divider is dragged.
  void beginDrag() override;
  void endDrag() override;
  // The generic layout, then the cursor rectangles anew.
  void layoutChildren() override;
  // 5 for style 0, else 3.
  int getDividerThickness() const override;

  // The view's frame changed: the panes are laid out again.
  void viewFrameChanged(NSView* view) override;

  // ui::CustomView::Callback. Fills the dividers across the rows (the
  // columns of a vertical splitter) from top to bottom of the rectangle
  // (left, top, right, bottom; flipped view coordinates): "disabledText",
  // and for style 2 one-point "contentBg" edges.
  void draw(ui::CustomView* view, int32_t left, int32_t top, int32_t right,
            int32_t bottom) override;
  // The resize cursor over each divider.
  void resetCursorRects(ui::CustomView* view) override;

  NSView* getView() const;

private:
  ui::CustomView custom;
  ui::ViewNotifyCxx notifier;
};

}  // namespace mui
