// mui::MuChoiceMac: the Cocoa back-end of a choice, a pop-up list
// (MuPopUpButtonOC) or, when editable or completing, an NSComboBox, with
// its label beside it (mui::LabelledControl). Each item id maps to the
// item's index in the control. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSComboBox.h>
#import <AppKit/NSPopUpButton.h>

#include <map>
#include <memory>

#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/mac/LabelledControl.h"
#include "tqcore/uilibs/ui/mac/Action.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

// A pop-up button as wide as its widest item title needs.
@interface MuPopUpButtonOC : NSPopUpButton
@end

namespace mui {

class MuChoiceMac : public MuChoice, public ui::ActionCallback {
public:
  // Flags: 1 an editable text (a combo box), 2 completion (a combo box).
  MuChoiceMac(MuContainer* parent, const char* id, const char* label, uint32_t flags);
  ~MuChoiceMac() override;

  // The creator of muChoiceFactory.
  static MuChoice* create(MuContainer* parent, const char* id, const char* label,
                          uint32_t flags);

  // An id without an item selects nothing; a combo box's text empties.
  void setSelection(int itemId) override;
  int getSelection() const override;
  int getItemCount() const override;
  // A combo box's text; a pop-up selects the item of that title, if any.
  void setText(const char* text) override;
  plat::String getText() const override;
  // Appends an item; an id already used loses its earlier item first, so
  // that every item has one id.
  void addItem(int itemId, const char* text) override;
  // Removes the id's item; the items after it move up one index.
  void removeItem(int itemId) override;
  void removeAllItems() override;
  // "%d:%s\n" for each item in order: its id (-1 for none) and its title.
  plat::String getItemsText() const override;
  void setFocus() override;
  bool hasFocus() const override;
  void enabledChanged() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  void setLabelWidths(int labelWidth, int controlWidth) override;
  int getDefaultWidth() const override;

  // A selection made: observers hear code 0.
  void action(id sender) override;
  void doubleClick(id) override {}

  bool isComboBox() const { return combo_ != nil; }
  NSView* control() const { return control_.get(); }
  const LabelledControl& labelled() const { return *labelled_; }

private:
  int numberOfItems() const;
  plat::String itemTitle(int index) const;

  ui::RetainPtr<NSView> control_;
  NSComboBox* combo_ = nil;     // control_ when a combo box
  NSPopUpButton* popUp_ = nil;  // control_ when a pop-up
  std::unique_ptr<LabelledControl> labelled_;
  std::unique_ptr<ui::Action> action_;
  [[maybe_unused]] uint32_t flags_;  // kept as made; nothing reads it yet
  std::map<int32_t, int> idToIndexMap_;
};

}  // namespace mui
