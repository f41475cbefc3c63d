// mui::MuButtonBar: the standard row of dialog buttons (OK, Cancel, Back,
// Next...), right-aligned behind a stretching spacer, with custom buttons
// at the far left. In a dialog it sits in a footer frame "buttons" docked at
// the bottom (path "buttons.layout.ok"); elsewhere it is a horizontal layout
// "buttons" (path "buttons.ok"). It is no element: its owner keeps it, the
// element tree owns its buttons.
//
//   MuButtonBar bar(dialog, MuButtonBar::Ok | MuButtonBar::Cancel, true);
//   bar.addButton(MuButtonBar::Custom, "help", "&Help");
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace mui {

class MuButton;
class MuContainer;
class MuDialog;
class MuElement;
class MuFrame;
class MuLayout;
class MuSpacer;

class MuButtonBar {
public:
  enum Code : uint32_t {
    Ok = 0x1,
    Cancel = 0x2,
    Apply = 0x4,
    Yes = 0x8,
    No = 0x10,
    Back = 0x20,
    Next = 0x40,
    Continue = 0x80,
    Save = 0x100,
    Open = 0x200,
    Custom = 0x1000,
  };

  // buttons: standard codes only (Custom is the fatal assertion
  // "!(buttons & Custom)"). setDefaults: see setButtons.
  MuButtonBar(MuContainer* parent, uint32_t buttons, bool setDefaults = true);
  // Unsets the dialog's role buttons that belong to the bar, then removes
  // and deletes the frame (or the layout).
  ~MuButtonBar();
  MuButtonBar(const MuButtonBar&) = delete;
  MuButtonBar& operator=(const MuButtonBar&) = delete;

  // Replaces every button of the bar (custom ones too) by the standard ones
  // in buttons. setDefaults: Return goes to the first of ok, yes, continue,
  // next, save, open; Escape to cancel, else no.
  void setButtons(uint32_t buttons, bool setDefaults);
  // A standard code makes its standard button (id and label ignored);
  // Custom makes a button with id and label left of the previous custom
  // one; any other code answers null.
  MuButton* addButton(uint32_t code, const char* id = nullptr, const char* label = nullptr);
  // The code of a button of this bar; 0 for anything else.
  uint32_t getButtonCode(const MuElement* element) const;
  // The button with code; for Custom the one whose id equals id (both null
  // counts as equal). Null when none.
  MuButton* findButton(uint32_t code, const char* id = nullptr) const;
  // codes: ended by 0; the first present becomes the dialog's button of
  // role (0 Return, 1 Escape). For Custom only a custom button without id
  // counts. Nothing without a dialog.
  void setDefaultButton(int role, const uint32_t* codes);
  void setEnabled(bool enabled);

  MuFrame* getFrame() const { return frame; }
  MuLayout* getLayout() const { return layout; }

private:
  MuDialog* dialog() const;
  void unsetRoleButtons();
  MuSpacer* addLeadingSpacer();

  MuContainer* parent;
  MuFrame* frame = nullptr;
  MuLayout* layout = nullptr;
  MuSpacer* leadingSpacer = nullptr;
  MuElement* insertPoint = nullptr;
  MuSpacer* gapSpacer = nullptr;
  // In the order they were added.
  std::vector<std::pair<MuButton*, uint32_t>> buttons;
};

}  // namespace mui
