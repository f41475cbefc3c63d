#include "tqcore/uilibs/mui/mac/MuCheckMac.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/BalancedWidth.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/NamedNSImage.h"

@implementation MuCheckMacCellOC

- (NSRect)drawTitle:(NSAttributedString*)title withFrame:(NSRect)frame inView:(NSView*)view {
  (void)view;
  if ([title length] == 0)
    return frame;
  NSString* text = [title string];
  NSDictionary* attributes = [title attributesAtIndex:0 effectiveRange:nullptr];
  auto heightAt = [&](int width) {
    NSRect used = [text boundingRectWithSize:NSMakeSize(width, FLT_MAX)
                                     options:NSStringDrawingUsesLineFragmentOrigin
                                  attributes:attributes];
    return int(std::ceil(used.size.height));
  };
  // A title that wraps keeps its lines, at the narrowest width that does:
  // they come out even.
  NSRect at = frame;
  at.size.width = mui::balancedWidth(int(frame.size.width), heightAt);
  NSRect bounds = [text boundingRectWithSize:at.size
                                     options:NSStringDrawingUsesLineFragmentOrigin
                                  attributes:attributes];
  CGFloat offset = (frame.size.height - bounds.size.height) * 0.5;
  if (offset >= 1)
    at.origin.y += offset;
  [title drawInRect:at];
  return frame;
}

@end

@implementation MuCheckMacOC

+ (Class)cellClass {
  return [MuCheckMacCellOC class];
}

@end

namespace mui {

namespace {

// label without its '&' markers.
std::string stripped(const char* label, id keyItem) {
  std::string text = label ? label : "";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  if (keyItem)
    ui::setMnemonicKey(keyItem, buffer.data(), true);
  else
    ui::getMnemonic(buffer.data());
  return buffer.data();
}

bool hasSize(NSImage* image) {
  if (!image)
    return false;
  NSSize size = [image size];
  return size.width > 0 && size.height > 0;
}

}  // namespace

MuCheckMac::MuCheckMac(MuContainer* parent, const char* id, const char* label, int style,
                       MuCheck* radioSibling, const char* imageName)
    : MuCheck(parent, id, label, style, radioSibling),
      button_(ui::RetainPtr<MuCheckMacOC>::adopt(
          [[MuCheckMacOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  MuCheckMacOC* b = button_.get();
  b->cxx = this;
  action_.reset(new ui::Action(this, b));
  [b setButtonType:isRadio() ? NSButtonTypeRadio : NSButtonTypeSwitch];
  if (isRadio())
    setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, b, {1, 0}, {2, 0})));
  else
    setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, b, {2, 0}, {2, 0})));
  std::string text = label ? label : "";
  if (label)
    setLabel(text.c_str());
  else
    [b setTitle:@""];
  if (imageName) {
    const char* prefixes[3] = {"ind-", "off-", "on-"};
    for (int i = 0; i < 3; ++i) {
      std::string name = std::string(prefixes[i]) + imageName;
      ui::NamedNSImagePtr named = ui::getNamedImage(name.c_str(), 0);
      stateImages_[i].reset(named->image.get());
    }
    [[b cell] setHighlightsBy:NSNoCellMask];
    showStateImage();
  }
}

MuCheckMac::~MuCheckMac() {
  MuCheckMacOC* b = button_.get();
  b->cxx = nullptr;
  [b setTarget:nil];
}

MuCheck* MuCheckMac::create(MuContainer* parent, const char* id, const char* label, int style,
                            MuCheck* radioSibling, const char* imageName) {
  return new MuCheckMac(parent, id, label, style, radioSibling, imageName);
}

void MuCheckMac::setState(bool checked) {
  MuCheck::setState(checked);
  showState();
}

void MuCheckMac::setMixed(bool mixed) {
  MuCheck::setMixed(mixed);
  showState();
}

void MuCheckMac::showState() {
  MuCheckMacOC* b = button_.get();
  [b setAllowsMixedState:isMixedAllowed() ? YES : NO];
  NSInteger shown = getShownState() == Mixed ? NSMixedState
                    : getShownState() == On  ? NSOnState
                                             : NSOffState;
  [b setState:shown];
  showStateImage();
}

void MuCheckMac::setLabel(const char* label) {
  replaceLabel(label);
  MuCheckMacOC* b = button_.get();
  [b setKeyEquivalent:@""];
  std::string title = stripped(getLabel(), b);
  ui::setText(b, title.c_str());
}

void MuCheckMac::applyStyle() {
  MuCheck::applyStyle();
  if (!getLabel())
    return;
  std::string title = stripped(getLabel(), nil);
  ui::AttrString s(title.c_str(), styleOrDefaults(this), "contentText");
  [button_.get() setAttributedTitle:s.get()];
}

void MuCheckMac::action(id) {
  NSInteger clicked = [button_.get() state];
  takeClickedState(clicked < 0 ? Mixed : clicked == 0 ? Off : On);
  showState();
  notifyObservers(this, NotifyChanged);
}

void MuCheckMac::showStateImage() {
  NSInteger state = [button_.get() state];
  int index = state < 0 ? 0 : state == 0 ? 1 : 2;
  NSImage* image = stateImages_[index].get();
  if (hasSize(image))
    [button_.get() setImage:image];
}

NSSize MuCheckMac::indicatorSize() const {
  NSImage* off = stateImages_[1].get();
  if (hasSize(off))
    return [off size];
  if (isRadio()) {
    static const NSSize radio = ui::defaultButtonSize(NSButtonTypeRadio, NSBezelStyleRounded);
    return radio;
  }
  static const NSSize box = ui::defaultButtonSize(NSButtonTypeSwitch, NSBezelStyleRounded);
  return box;
}

int MuCheckMac::getPreferredWidth(int) const {
  auto* common = static_cast<MuCommonMac*>(getCommon());
  double natural = ui::sizeToFit(button_.get(), true).width;
  return int(std::ceil(natural - (common->getLeadingInset().x + common->getTrailingInset().x))) +
         1;
}

int MuCheckMac::getPreferredHeight(int width) const {
  auto* common = static_cast<MuCommonMac*>(getCommon());
  NSSize indicator = indicatorSize();
  double textWidth = width - common->getLeadingInset().x - common->getTrailingInset().x -
                     std::floor(indicator.width);
  // Without a width to keep to, the title stays on one line.
  if (width < 0 || textWidth < 1)
    textWidth = 1e7;
  NSSize text = common->getTextMeasurer().measureForWidth([button_.get() attributedTitle],
                                                          float(textWidth), -1);
  int height = std::max(int(std::ceil(text.height)), int(Mui::metrics().sectionGap));
  if (hasSize(stateImages_[1].get()) || hasSize(stateImages_[0].get()) ||
      hasSize(stateImages_[2].get()))
    height = std::max(height, int(std::ceil(indicator.height)) + 3);
  return height;
}

}  // namespace mui
