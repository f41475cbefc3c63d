// mui::MuCommon: the platform side of an element. A back-end creates one for
// every element it builds (mui::MuCommonHeadless here, the Cocoa one on the
// Mac); the element owns it and forwards its visible effects to it.
#pragma once

#include "tqcore/uilibs/mui/Geometry.h"

namespace mui {

class MuCommon {
public:
  virtual ~MuCommon() {}

  virtual void setVisible(bool visible) = 0;
  virtual bool isVisible() const = 0;
  // True exactly when the element is neither disabled nor locked.
  virtual void setEnabled(bool enabled) = 0;
  virtual void setFocus() = 0;
  virtual bool hasFocus() const = 0;
  virtual void setToolTip(const char* text) = 0;
  // The content size: the platform view less its insets.
  virtual void setSize(Size size) = 0;
  virtual Size getSize() const = 0;
  // height and width: the space available across, -1 when unconstrained.
  virtual int getPreferredWidth(int height) const = 0;
  virtual int getPreferredHeight(int width) const = 0;
  // Relative to the parent's child origin (mui::MuContainer::getChildOrigin).
  virtual void setPosition(Point position) = 0;
  virtual Point getPosition() const = 0;
  // Shows the element's effective text style (mui::MuElement::getStyle).
  virtual void applyStyle() = 0;
  virtual void scrollToVisible(const Rect& rect) = 0;
  virtual void repaint(const Rect& rect) = 0;
};

}  // namespace mui
