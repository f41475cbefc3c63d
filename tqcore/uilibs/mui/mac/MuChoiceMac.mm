#include "tqcore/uilibs/mui/mac/MuChoiceMac.h"

#import <AppKit/NSFont.h>
#import <AppKit/NSMenu.h>
#import <AppKit/NSWindow.h>

#include <algorithm>
#include <cmath>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

@implementation MuPopUpButtonOC

- (void)sizeToFit {
  static NSSize reference = NSZeroSize;
  if (reference.width == 0) {
    NSPopUpButton* empty = [[NSPopUpButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)
                                                      pullsDown:NO];
    [empty sizeToFit];
    reference = [empty frame].size;
    [empty release];
  }
  NSFont* font = [[self menu] font];
  if (!font)
    font = [self font];
  NSDictionary* attributes = [NSDictionary dictionaryWithObject:font
                                                         forKey:NSFontAttributeName];
  CGFloat widest = 0;
  NSInteger n = [self numberOfItems];
  for (NSInteger i = 0; i < n; ++i)
    widest = std::max(widest, [[self itemTitleAtIndex:i] sizeWithAttributes:attributes].width);
  [super setFrameSize:NSMakeSize(reference.width + widest + 10, reference.height)];
}

@end

namespace mui {

namespace {

// The natural height of a new control of the kind, measured once. GNUstep
// sizes a pop-up button to its bezel alone (14 points), less than a line
// of its font, and cuts the descenders of its title: such a control gets
// the line and the 2 points above and below that the insets take, plus
// 2 for its border.
double referenceHeight(bool comboBox) {
  static double heights[2] = {-1, -1};
  double& height = heights[comboBox ? 1 : 0];
  if (height < 0) {
    NSControl* control =
        comboBox ? static_cast<NSControl*>([[NSComboBox alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])
                 : [[MuPopUpButtonOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1) pullsDown:NO];
    height = ui::sizeToFit(control, true).height;
    NSFont* font = [control font];
    if (font) height = std::max(height, std::ceil([font defaultLineHeightForFont]) + 6);
    [control release];
  }
  return height;
}

}  // namespace

MuChoiceMac::MuChoiceMac(MuContainer* parent, const char* id, const char* label, uint32_t flags)
    : MuChoice(parent, id, label), flags_(flags & 1 ? flags | 4 : flags) {
  if (flags & 5) {
    combo_ = [[NSComboBox alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)];
    control_.resetAdopting(combo_);
    [combo_ setSelectable:(flags & 1) != 0];
    [combo_ setEditable:(flags & 1) != 0];
    [combo_ setCompletes:(flags & 2) != 0];
  } else {
    popUp_ = [[MuPopUpButtonOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1) pullsDown:NO];
    control_.resetAdopting(popUp_);
  }
  labelled_.reset(new LabelledControl(label, control_.get()));
  action_.reset(new ui::Action(this, control_.get()));
  auto* common = new MuCommonMac(this, labelled_->view(), {}, {});
  setCommon(std::unique_ptr<MuCommon>(common));
  if (combo_)
    labelled_->setInsets(common, Point{0, 1}, Point{3, 3});
  else
    labelled_->setInsets(common, Point{2, 2}, Point{2, 2});
}

MuChoiceMac::~MuChoiceMac() { [static_cast<NSControl*>(control_.get()) setTarget:nil]; }

MuChoice* MuChoiceMac::create(MuContainer* parent, const char* id, const char* label,
                              uint32_t flags) {
  return new MuChoiceMac(parent, id, label, flags);
}

int MuChoiceMac::numberOfItems() const {
  return int(combo_ ? [combo_ numberOfItems] : [popUp_ numberOfItems]);
}

void MuChoiceMac::addItem(int itemId, const char* text) {
  removeItem(itemId);
  NSString* title = os::nsStringFromUtf8(text ? text : "");
  if (combo_)
    [combo_ addItemWithObjectValue:title];
  else
    [[popUp_ menu] addItemWithTitle:title action:nullptr keyEquivalent:@""];
  idToIndexMap_[itemId] = numberOfItems() - 1;
}

void MuChoiceMac::removeItem(int itemId) {
  auto found = idToIndexMap_.find(itemId);
  if (found == idToIndexMap_.end())
    return;
  int index = found->second;
  idToIndexMap_.erase(found);
  // GNUstep's controls lose their selection to a removal before it: the
  // selected item stays selected, as on the Mac.
  if (combo_) {
    NSInteger selected = [combo_ indexOfSelectedItem];
    if (selected >= 0)
      [combo_ deselectItemAtIndex:selected];
    [combo_ removeItemAtIndex:index];
    if (selected > index)
      [combo_ selectItemAtIndex:selected - 1];
  } else {
    // GNUstep declares both as id<NSMenuItem>; they are NSMenuItems.
    NSMenuItem* selected = (NSMenuItem*)[popUp_ selectedItem];
    NSMenuItem* removed = (NSMenuItem*)[popUp_ itemAtIndex:index];
    [popUp_ removeItemAtIndex:index];
    if (selected && selected != removed)
      [popUp_ selectItem:selected];
  }
  for (auto& entry : idToIndexMap_) {
    if (entry.second > index)
      --entry.second;
  }
}

void MuChoiceMac::removeAllItems() {
  idToIndexMap_.clear();
  if (combo_)
    [combo_ removeAllItems];
  else
    [popUp_ removeAllItems];
}

void MuChoiceMac::setSelection(int itemId) {
  auto found = idToIndexMap_.find(itemId);
  if (found != idToIndexMap_.end()) {
    if (combo_) {
      [combo_ selectItemAtIndex:found->second];
      // The Mac's combo box shows the item chosen; GNUstep's keeps its text.
      [combo_ setObjectValue:[combo_ objectValueOfSelectedItem]];
    } else
      [popUp_ selectItemAtIndex:found->second];
    return;
  }
  if (combo_) {
    NSInteger selected = [combo_ indexOfSelectedItem];
    if (selected >= 0)
      [combo_ deselectItemAtIndex:selected];
    [combo_ setStringValue:@""];
  } else {
    [popUp_ selectItemAtIndex:-1];
  }
}

int MuChoiceMac::getSelection() const {
  NSInteger selected = combo_ ? [combo_ indexOfSelectedItem] : [popUp_ indexOfSelectedItem];
  if (selected < 0)
    return -1;
  for (const auto& entry : idToIndexMap_) {
    if (entry.second == selected)
      return entry.first;
  }
  return -1;
}

int MuChoiceMac::getItemCount() const { return int(idToIndexMap_.size()); }

void MuChoiceMac::setText(const char* text) {
  NSString* s = os::nsStringFromUtf8(text ? text : "");
  if (combo_) {
    [combo_ setStringValue:s];
  } else {
    NSInteger index = [popUp_ indexOfItemWithTitle:s];
    if (index >= 0)
      [popUp_ selectItemAtIndex:index];
  }
}

plat::String MuChoiceMac::getText() const {
  NSString* s = combo_ ? [combo_ stringValue] : [popUp_ titleOfSelectedItem];
  return plat::String(s ? [s UTF8String] : "");
}

plat::String MuChoiceMac::itemTitle(int index) const {
  id title = combo_ ? [combo_ itemObjectValueAtIndex:index] : [popUp_ itemTitleAtIndex:index];
  NSString* s = [title isKindOfClass:[NSString class]] ? title : [title description];
  return plat::String(s ? [s UTF8String] : "");
}

plat::String MuChoiceMac::getItemsText() const {
  std::map<int, int32_t> idAt;
  for (const auto& entry : idToIndexMap_)
    idAt[entry.second] = entry.first;
  plat::DString lines;
  int n = numberOfItems();
  for (int i = 0; i < n; ++i) {
    auto found = idAt.find(i);
    lines.appendf("%d:%s\n", found == idAt.end() ? -1 : int(found->second),
                  plat::escapeLineBreaks(itemTitle(i).str()).str());
  }
  return plat::String(lines.str());
}

void MuChoiceMac::setFocus() {
  NSView* control = control_.get();
  if ([control acceptsFirstResponder])
    [[control window] makeFirstResponder:control];
  MuChoice::setFocus();
}

bool MuChoiceMac::hasFocus() const { return ui::isFocused(control_.get()); }

void MuChoiceMac::enabledChanged() {
  MuChoice::enabledChanged();
  labelled_->setEnabled(isEnabled() && !isLocked());
}

int MuChoiceMac::getPreferredWidth(int) const { return labelled_->preferredWidth(); }

int MuChoiceMac::getPreferredHeight(int width) const {
  int control = int(std::ceil(referenceHeight(combo_ != nil))) - 4;
  return std::max(labelled_->labelHeight(width), control);
}

void MuChoiceMac::setLabelWidths(int labelWidth, int controlWidth) {
  labelled_->setWidths(labelWidth, controlWidth);
}

int MuChoiceMac::getDefaultWidth() const { return labelled_->labelWidth(); }

void MuChoiceMac::action(id) { notifyObservers(this, NotifyChanged); }

}  // namespace mui
