// muimisc::ProgressBarMac: the progress bar drawn on Cocoa, in a
// ui::CustomView: the filled part in the bar colour from the left, the rest
// in the background colour. The GNUstep back-end object (uiapp) stores its
// creator with muimisc::installProgressBarMacCreator after
// mui::installMacCreators.
// Objective-C++ only; main thread.
#pragma once

#include "tqcore/uilibs/muimisc/ProgressBar.h"
#include "tqcore/uilibs/ui/mac/CustomView.h"
#include "tqcore/uilibs/ui/mac/ViewNotify.h"

namespace muimisc {

class ProgressBarMac : public ProgressBar, public ui::CustomView::Callback, public ui::ViewNotify {
public:
  ProgressBarMac(mui::MuContainer* parent, const char* id);
  ~ProgressBarMac() override;

  // Fills the filled part (0, 0, min(filled width, width), height) in the
  // bar colour, then the rest in the background colour; a colour name that
  // resolves to nothing draws "#808080".
  virtual void draw();
  // Marks the whole view for drawing.
  virtual void repaintAll();

  // The progressBarFactory creator.
  static ProgressBar* create(mui::MuContainer* parent, const char* id);

  NSView* view() const;

  void draw(ui::CustomView* view, int32_t left, int32_t top, int32_t right,
            int32_t bottom) override;
  void viewFrameChanged(NSView* view) override;

private:
  ui::CustomView customView_;
  ui::ViewNotifyCxx frameNotify_;
};

// Stores ProgressBarMac::create in progressBarFactory.
void installProgressBarMacCreator();

}  // namespace muimisc
