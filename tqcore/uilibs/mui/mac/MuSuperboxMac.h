// mui::MuSuperboxMac: the Cocoa back-end of mui::MuSuperbox, an NSTextField
// with a label whose suggestion pop-up (the generic part's dialog) opens
// as the user types. As a filter on the application loop it closes the
// pop-up on a mouse-down anywhere outside it (swallowing the click), when
// the application is deactivated and when a menu opens; scrolling leaves
// it open. Keys typed into the focused field that have a keysym go to
// mui::MuSuperbox::handleKey before the field sees them. Objective-C++
// only; main thread.
#pragma once

#import <AppKit/NSTextField.h>

#include "tqcore/uilibs/mui/MuSuperbox.h"
#include "tqcore/uilibs/mui/mac/LabelledControl.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/TextFieldDelegate.h"

namespace mui {

class MuSuperboxMac : public MuSuperbox, public ui::TextFieldDelegate, public ui::AppEventFilter {
public:
  // As mui::MuSuperbox; registers the event filter until destroyed.
  MuSuperboxMac(MuContainer* parent, const char* id, const char* label, KeyCallback* keyCallback,
                int popupHeight);
  ~MuSuperboxMac() override;

  // The muSuperboxFactory creator.
  static MuSuperbox* create(MuContainer* parent, const char* id, const char* label,
                            KeyCallback* keyCallback, int popupHeight);

  void setFocus() override;
  bool hasFocus() const override;
  // The label's and the field's natural widths.
  int getPreferredWidth(int height) const override;
  // The larger of the label's height for width and a one-line field's, + 2.
  int getPreferredHeight(int width) const override;
  void setLabelWidths(int labelWidth, int controlWidth) override;
  // The label's width.
  int getDefaultWidth() const override;
  void enabledChanged() override;

  plat::String getText() const override;
  void setText(const char* text) override;
  void setPlaceholder(const char* text) override;
  // The field's frame in the labelled control, top-down.
  Rect getBoxRect() const override;

  // The user typed: the pop-up opens, observers hear code 0.
  void textChanged(NSControl* control) override;

  // Mouse downs (left, right, other).
  int globalEventMask() override { return 0x200000A; }
  void globalEvent(NSEvent* event) override;
  void menuTrackingBegan() override { showPopup(false); }
  // True consumes the event.
  bool filterEvent(NSEvent* event) override;

  NSTextField* getField() const { return field; }

private:
  NSTextField* field;  // kept by the labelled control's view
  LabelledControl labelled;
  ui::TextFieldDelegateAttachment delegate;
};

}  // namespace mui
