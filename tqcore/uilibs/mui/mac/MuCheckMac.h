// mui::MuCheckMac: the Cocoa back-end of a check box or radio button, an
// NSButton of the switch or radio type whose cell centres its title beside
// the indicator, a title that wraps in even lines; optional named state
// images replace the indicator.
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSButton.h>
#import <AppKit/NSButtonCell.h>
#import <AppKit/NSImage.h>

#include <memory>

#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/ui/mac/Action.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace mui {
class MuCheckMac;
}

// Draws the title vertically centred in the frame it is given. A title that
// wraps is drawn at mui::balancedWidth, the narrowest width that keeps its
// lines, so that no word stands alone on the last.
@interface MuCheckMacCellOC : NSButtonCell
@end

// The check's button, whose cells are MuCheckMacCellOC.
@interface MuCheckMacOC : NSButton {
@public
  mui::MuCheckMac* cxx;  // not owned; null once the element is gone
}
@end

namespace mui {

class MuCheckMac : public MuCheck, public ui::ActionCallback {
public:
  // imageName: the three named images "ind-<name>", "off-<name>" and
  // "on-<name>" (mixed, off, on) stand for the indicator; null for none.
  MuCheckMac(MuContainer* parent, const char* id, const char* label, int style,
             MuCheck* radioSibling, const char* imageName);
  ~MuCheckMac() override;

  // The creator of muCheckFactory.
  static MuCheck* create(MuContainer* parent, const char* id, const char* label, int style,
                         MuCheck* radioSibling, const char* imageName);

  // The model's, then the button shows the state.
  void setState(bool checked) override;
  void setMixed(bool mixed) override;
  // The title is the label without its '&' marker, whose character becomes
  // the key equivalent.
  void setLabel(const char* label) override;
  void applyStyle() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  // A click: the model takes the button's new state (the mixed state is no
  // longer offered once left), observers hear code 0.
  void action(id sender) override;
  void doubleClick(id) override {}

  NSButton* button() const { return button_.get(); }

private:
  bool isRadio() const { return getCheckStyle() == Radio; }
  // The button takes the model's state, whether it offers the mixed state
  // and the state's image.
  void showState();
  // Shows the image of the current state when there is one.
  void showStateImage();
  NSSize indicatorSize() const;

  ui::RetainPtr<MuCheckMacOC> button_;
  std::unique_ptr<ui::Action> action_;
  ui::RetainPtr<NSImage> stateImages_[3];  // mixed, off, on
};

}  // namespace mui
