// The Cocoa back-ends of buttons: mui::MuButtonMac for push buttons (style
// 0) and image buttons (style 1, nine-patch images with a hover image), and
// mui::MuButtonHyperlinkMac for link buttons (style 2), a one-link text
// view. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSButton.h>
#import <AppKit/NSImage.h>
#import <AppKit/NSTrackingArea.h>

#include <memory>

#include "tqcore/uilibs/mui/ImgMac.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/ui/mac/Action.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/TextView.h"

namespace mui {
class MuButtonMac;
}

// The NSButton of a mui::MuButtonMac: asks its element whether it takes
// the focus and swaps the hover image in and out.
@interface ButtonOC : NSButton {
@public
  mui::MuButtonMac* cxx;  // not owned; null once the element is gone
}
@end

namespace mui {

class MuButtonMac : public MuButton, public ui::ActionCallback {
public:
  // Button flags: 0x1 a menu mark " ▾" after the title, 0x2 never focused,
  // 0x4 (style 0) the border only while the pointer is inside, 0x8 (style
  // 0) borderless.
  MuButtonMac(MuContainer* parent, const char* id, const char* label, int style, uint32_t flags);
  ~MuButtonMac() override;

  // The creator of muButtonFactory: style 2 makes a MuButtonHyperlinkMac,
  // any other a MuButtonMac.
  static MuButton* create(MuContainer* parent, const char* id, const char* label, int style,
                          uint32_t flags);

  // The title: the label without its '&' marker (whose character becomes
  // the key equivalent), then " ▾" with flag 0x1, centred, in the style.
  void setLabel(const char* label) override;
  // Slot index 0 normal, 1 hover, 2 pressed; others are ignored.
  void setImage(const char* name, const Size* size, int index) override;
  void setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) override;
  // The nine-patch insets of an image button's images; they pad its title too.
  void setImageMargins(Point leading, Point trailing) override;
  void setSize(Size size) override;
  void applyStyle() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  void action(id sender) override;
  void doubleClick(id) override {}

  // ButtonOC's questions and events.
  bool acceptsFirstResponder() const;
  void pointerEntered(bool inside);

  NSButton* button() const { return button_.get(); }
  bool isHovering() const { return hovering_; }

private:
  struct Slot {
    ImgMac loader;
    ui::RetainPtr<NSImage> image;
  };

  bool bezelled() const { return getStyle() == Normal && !(getButtonFlags() & 0x8); }
  // Remakes the images at the current size and shows them.
  void updateImage();
  // Slot index's NSImage, made once from its buffer; nil without one.
  NSImage* slotImage(int index);
  // Image position, bezel and insets for a button other than style 1.
  void updateBezel();
  NSImage* shownImage();

  ui::RetainPtr<ButtonOC> button_;
  std::unique_ptr<ui::Action> action_;
  ui::RetainPtr<NSTrackingArea> trackingArea_;
  Slot slots_[3];
  // The image margins in pixels (points × backing scale).
  Point marginLeading_;
  Point marginTrailing_;
  bool hovering_ = false;
};

class MuButtonHyperlinkMac : public MuButton,
                             public ui::TextViewDelegate,
                             public ui::TextView::Callback {
public:
  MuButtonHyperlinkMac(MuContainer* parent, const char* id, const char* label, int style,
                       uint32_t flags);
  ~MuButtonHyperlinkMac() override;

  // Shows the label without its '&' marker as one link.
  void setLabel(const char* label) override;
  // Link buttons show no image; an owned buffer is deleted at once.
  void setImage(const char*, const Size*, int) override {}
  void setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) override;
  void applyStyle() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  bool clickedOnLink(NSTextView* view, id link, NSUInteger index) override;
  bool keepSelection(NSTextView* view, NSArray* oldRanges, NSArray* newRanges) override;
  bool acceptsFirstResponder(NSTextView* view) override;
  bool canBecomeKeyView(NSTextView* view) override;
  // Space (Mac key code 49) acts as a click; other keys go on.
  bool keyDown(NSTextView* view, NSEvent* event) override;

  NSTextView* textView() const { return text_->view(); }

private:
  bool takesFocus() const;

  std::unique_ptr<ui::TextView> text_;
  std::unique_ptr<ui::TextViewDelegateAttachment> delegate_;
};

}  // namespace mui
