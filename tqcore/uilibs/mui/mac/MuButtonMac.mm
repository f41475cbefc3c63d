#include "tqcore/uilibs/mui/mac/MuButtonMac.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rfb/PixelBuffer.h"
#include "tqcore/base/tqutil/ScaledPixelBuffer.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/ImageRepPixelBuffer.h"
#include "tqcore/uilibs/ui/mac/Screens.h"

@implementation ButtonOC

- (BOOL)acceptsFirstResponder {
  return cxx ? cxx->acceptsFirstResponder() : NO;
}

- (void)mouseEntered:(NSEvent*)event {
  (void)event;
  if (cxx)
    cxx->pointerEntered(true);
}

- (void)mouseExited:(NSEvent*)event {
  (void)event;
  if (cxx)
    cxx->pointerEntered(false);
}

@end

namespace mui {

namespace {

int backingScale() { return std::max(1, ui::getBackingScaleFactor()); }

bool hasImage(const rfb::PixelBuffer* buffer) {
  return buffer && !buffer->getRect().isEmpty();
}

}  // namespace

MuButtonMac::MuButtonMac(MuContainer* parent, const char* id, const char* label, int style,
                         uint32_t flags)
    : MuButton(parent, id, label, style, flags),
      button_(ui::RetainPtr<ButtonOC>::adopt(
          [[ButtonOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  ButtonOC* b = button_.get();
  b->cxx = this;
  action_.reset(new ui::Action(this, b));
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, b, {}, {})));
  [b setBordered:bezelled()];
  if (style == Normal) {
    [b setShowsBorderOnlyWhileMouseInside:(flags & 0x4) != 0];
  } else if (style == Custom) {
    [b setImagePosition:NSImageOverlaps];
    [b setButtonType:NSButtonTypeMomentaryChange];
  }
  std::string text = label ? label : "";
  setLabel(label ? text.c_str() : nullptr);
  if (style == Custom) {
    trackingArea_.resetAdopting([[NSTrackingArea alloc]
        initWithRect:[b bounds]
             options:kTqTrackingEnterExitAlwaysVisibleRect
               owner:b
            userInfo:nil]);
    [b addTrackingArea:trackingArea_.get()];
  }
}

MuButtonMac::~MuButtonMac() {
  ButtonOC* b = button_.get();
  b->cxx = nullptr;
  [b setTarget:nil];
  if (trackingArea_)
    [b removeTrackingArea:trackingArea_.get()];
}

MuButton* MuButtonMac::create(MuContainer* parent, const char* id, const char* label, int style,
                              uint32_t flags) {
  if (style == Hyperlink)
    return new MuButtonHyperlinkMac(parent, id, label, style, flags);
  return new MuButtonMac(parent, id, label, style, flags);
}

void MuButtonMac::setLabel(const char* label) {
  MuButton::setLabel(label);
  ButtonOC* b = button_.get();
  if (getStyle() != Custom)
    updateBezel();
  const char* current = getLabel();
  std::string text = current ? current : "";
  std::vector<char> stripped(text.begin(), text.end());
  stripped.push_back('\0');
  [b setKeyEquivalent:@""];
  ui::setMnemonicKey(b, stripped.data(), true);
  std::string title = stripped.data();
  if (getButtonFlags() & 0x1)
    title += " \xE2\x96\xBE";
  ui::AttrString s(title.c_str(), styleOrDefaults(this), nullptr);
  s.setAlignment(NSCenterTextAlignment);
  [b setAttributedTitle:s.get()];
  if (NSFont* font = s.getAttribute(NSFontAttributeName))
    [b setFont:font];
}

void MuButtonMac::setImage(const char* name, const Size* size, int index) {
  if (index < 0 || index > 2)
    return;
  slots_[index].loader.load(name, size, backingScale());
  slots_[index].image.reset();
  updateImage();
}

void MuButtonMac::setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) {
  if (index < 0 || index > 2) {
    if (owned)
      delete buffer;
    return;
  }
  slots_[index].loader.setBuffer(buffer, owned);
  slots_[index].image.reset();
  updateImage();
}

void MuButtonMac::setImageMargins(Point leading, Point trailing) {
  MuButton::setImageMargins(leading, trailing);
  int scale = backingScale();
  marginLeading_ = Point{leading.x * scale, leading.y * scale};
  marginTrailing_ = Point{trailing.x * scale, trailing.y * scale};
  updateImage();
}

void MuButtonMac::setSize(Size size) {
  MuButton::setSize(size);
  updateImage();
}

void MuButtonMac::applyStyle() {
  MuButton::applyStyle();
  std::string label = getLabel() ? getLabel() : "";
  setLabel(getLabel() ? label.c_str() : nullptr);
}

NSImage* MuButtonMac::slotImage(int index) {
  Slot& slot = slots_[index];
  if (!slot.image && hasImage(slot.loader.getBuffer()))
    slot.image.reset(ui::makeNSImage(*slot.loader.getBuffer()));
  return slot.image.get();
}

NSImage* MuButtonMac::shownImage() {
  NSImage* hover = hovering_ ? slotImage(1) : nil;
  return hover ? hover : slotImage(0);
}

void MuButtonMac::updateImage() {
  int scale = backingScale();
  Size size = getSize();
  int width = size.width * scale;
  int height = size.height * scale;
  if (getStyle() == Custom && width >= 1 && height >= 1) {
    tqutil::NinePatchInsets insets{marginLeading_.x, marginLeading_.y, marginTrailing_.x,
                                   marginTrailing_.y};
    for (Slot& slot : slots_) {
      rfb::PixelBuffer* buffer = slot.loader.getBuffer();
      if (!hasImage(buffer))
        continue;
      ui::ImageRepPixelBuffer target(rfb::Rect(0, 0, width, height));
      tqutil::drawNinePatch(insets, *buffer, &target, target.getRect(), rfb::pixelCopy);
      slot.image.reset(target.makeNSImage());
    }
  }
  ButtonOC* b = button_.get();
  [b setImage:shownImage()];
  [b setAlternateImage:slotImage(2)];
  if (getStyle() == Custom)
    return;
  updateBezel();
}

void MuButtonMac::updateBezel() {
  ButtonOC* b = button_.get();
  NSImage* normal = slotImage(0);
  const char* label = getLabel();
  bool hasLabel = label && *label;
  [b setImagePosition:!normal ? NSNoImage : hasLabel ? NSImageLeft : NSImageOnly];
  if (!bezelled())
    return;
  [b setBezelStyle:normal ? NSRegularSquareBezelStyle : NSRoundedBezelStyle];
  if (MuCommonMac* common = dynamic_cast<MuCommonMac*>(getCommon())) {
    if (normal)
      common->setInsets(Point{2, 1}, Point{2, 1});
    else
      common->setInsets(Point{5, 4}, Point{5, 4});
  }
}

int MuButtonMac::getPreferredWidth(int) const {
  ButtonOC* b = button_.get();
  if (getStyle() == Custom) {
    int scale = backingScale();
    double title = [[b attributedTitle] size].width;
    int width = int(std::ceil(scale * title)) + marginLeading_.x + marginTrailing_.x;
    if (rfb::PixelBuffer* normal = slots_[0].loader.getBuffer())
      width = std::max(width, normal->width());
    return width / scale;
  }
  MuCommonMac* common = static_cast<MuCommonMac*>(getCommon());
  int width = int(std::ceil(ui::sizeToFit(b, true).width)) -
              (common->getLeadingInset().x + common->getTrailingInset().x);
  const char* label = getLabel();
  if (bezelled() && label && *label)
    width = std::max(width, int(Mui::metrics().buttonMinWidth));
  return width;
}

int MuButtonMac::getPreferredHeight(int) const {
  ButtonOC* b = button_.get();
  if (getStyle() == Custom) {
    int scale = backingScale();
    double title = [[b attributedTitle] size].height;
    int height = int(std::ceil(scale * title)) + marginLeading_.y + marginTrailing_.y;
    if (rfb::PixelBuffer* normal = slots_[0].loader.getBuffer())
      height = std::max(height, normal->height());
    return height / scale;
  }
  double natural;
  if (slots_[0].image || hasImage(slots_[0].loader.getBuffer())) {
    natural = ui::sizeToFit(b, true).height;
  } else {
    static const double reference =
        ui::defaultButtonSize(NSButtonTypeMomentaryPushIn, NSBezelStyleRounded).height;
    natural = reference;
  }
  int height = int(std::ceil(natural));
  const char* label = getLabel();
  if (bezelled() && label && *label)
    height = std::max(height, int(Mui::metrics().buttonHeight));
  MuCommonMac* common = static_cast<MuCommonMac*>(getCommon());
  return height - (common->getLeadingInset().y + common->getTrailingInset().y);
}

void MuButtonMac::action(id) { notifyObservers(this, NotifyAction); }

bool MuButtonMac::acceptsFirstResponder() const {
  if ((getButtonFlags() & 0x2) || !isEnabled() || isLocked())
    return false;
  return ui::isFullKeyboardAccess();
}

void MuButtonMac::pointerEntered(bool inside) {
  hovering_ = inside;
  ButtonOC* b = button_.get();
  [b setImage:shownImage()];
  [b setAlternateImage:slotImage(2)];
}

MuButtonHyperlinkMac::MuButtonHyperlinkMac(MuContainer* parent, const char* id,
                                           const char* label, int style, uint32_t flags)
    : MuButton(parent, id, label, style, flags), text_(new ui::TextView(this, true, true)) {
  delegate_.reset(new ui::TextViewDelegateAttachment(this, text_->view()));
  [text_->view() setAlignment:NSLeftTextAlignment];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, text_->view(), {}, {})));
  std::string text = label ? label : "";
  setLabel(label ? text.c_str() : nullptr);
}

MuButtonHyperlinkMac::~MuButtonHyperlinkMac() { delegate_.reset(); }

void MuButtonHyperlinkMac::setLabel(const char* label) {
  MuButton::setLabel(label);
  const char* current = getLabel();
  std::string text = current ? current : "";
  std::vector<char> stripped(text.begin(), text.end());
  stripped.push_back('\0');
  plat::stripMnemonic(stripped.data());
  const plat::Markup::Style& style = styleOrDefaults(this);
  ui::AttrString s(stripped.data(), style, nullptr);
  s.setLink(stripped.data(), nullptr, style.colour.get());
  ui::setAttributedText(text_->view(), s.get());
}

void MuButtonHyperlinkMac::setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int) {
  if (owned)
    delete buffer;
}

void MuButtonHyperlinkMac::applyStyle() {
  MuButton::applyStyle();
  std::string label = getLabel() ? getLabel() : "";
  setLabel(getLabel() ? label.c_str() : nullptr);
}

int MuButtonHyperlinkMac::getPreferredWidth(int height) const {
  return text_->widthForHeight(height);
}

int MuButtonHyperlinkMac::getPreferredHeight(int width) const {
  return text_->heightForWidth(width);
}

bool MuButtonHyperlinkMac::clickedOnLink(NSTextView*, id, NSUInteger) {
  notifyObservers(this, NotifyAction);
  return true;
}

bool MuButtonHyperlinkMac::keepSelection(NSTextView*, NSArray*, NSArray*) { return true; }

bool MuButtonHyperlinkMac::takesFocus() const {
  return !(getButtonFlags() & 0x2) && ui::isFullKeyboardAccess();
}

bool MuButtonHyperlinkMac::acceptsFirstResponder(NSTextView*) { return takesFocus(); }

bool MuButtonHyperlinkMac::canBecomeKeyView(NSTextView*) { return takesFocus(); }

bool MuButtonHyperlinkMac::keyDown(NSTextView*, NSEvent* event) {
  if (TqMacKeyCode(event) != 49)
    return false;
  notifyObservers(this, NotifyAction);
  return true;
}

}  // namespace mui
