// mui::MuButton: a push button, an image button or a link. The label is the
// element's label; images and drawing belong to the back-end. Automation
// presses it with "click".
#pragma once

#include <cstdint>

#include "tqcore/uilibs/mui/MuElement.h"

namespace rfb {
class PixelBuffer;
}

namespace mui {

class MuButton : public MuElement {
public:
  enum Style : uint32_t { Normal = 0, Custom = 1, Hyperlink = 2 };

  MuButton(MuContainer* parent, const char* id, const char* label, int style, uint32_t flags);

  // The generic create function ("muButtonFactory"); adds the button to parent.
  static MuButton* create(MuContainer* parent, const char* id, const char* label, int style,
                          uint32_t flags);

  // Replaces the label when it differs; no repaint.
  virtual void setLabel(const char* label);
  // Slot index: 0 normal, 1 hover, 2 pressed. size null: the image's own size.
  virtual void setImage(const char* name, const Size* size, int index) = 0;
  // An owned buffer is deleted with its slot.
  virtual void setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) = 0;
  // Stores the margins around the image, then repaints the whole button.
  virtual void setImageMargins(Point leading, Point trailing);

  // "button".
  const char* getTypeName() const override;
  // The base lines, then "element Button" and "type %s" with the style name.
  plat::String getStateText() const override;
  // "click" on a button that is shown, neither disabled nor locked: notifies
  // code 1 and answers 1. Anything else answers 0.
  int performCommand(const char* command, const char* argument) override;
  // The element's checks, then, for a button with a label that is not a
  // link, "Label wider than the button by %d units" when its preferred
  // width (the label on one line with its margins) exceeds its width.
  void checkLayout(MuLayoutCheckObserver& checker) override;

  uint32_t getStyle() const { return style; }
  uint32_t getButtonFlags() const { return buttonFlags; }
  Point getImageLeading() const { return imageLeading; }
  Point getImageTrailing() const { return imageTrailing; }

private:
  uint32_t style;
  uint32_t buttonFlags;
  Point imageLeading;
  Point imageTrailing;
};

}  // namespace mui
