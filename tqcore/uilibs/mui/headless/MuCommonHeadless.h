// mui::MuCommonHeadless: the platform object of the headless back-end. It
// draws nothing; it keeps what a screen would show (visibility, enabling,
// tool tip, size and position as set, the focus) and counts what a screen
// would do (style applications, repaints, scrolling), so that tests and
// the state dump can read it. Creators give each element one.
#pragma once

#include <string>

#include "tqcore/uilibs/mui/MuCommon.h"

namespace mui {

class MuElement;

class MuCommonHeadless : public MuCommon {
public:
  // element is not owned (it owns this object). Elements start visible,
  // dialogs hidden (visible false).
  explicit MuCommonHeadless(MuElement* element, bool visible = true);
  ~MuCommonHeadless() override;
  MuCommonHeadless(const MuCommonHeadless&) = delete;
  MuCommonHeadless& operator=(const MuCommonHeadless&) = delete;

  void setVisible(bool visible) override { this->visible = visible; }
  bool isVisible() const override { return visible; }
  void setEnabled(bool enabled) override { this->enabled = enabled; }
  // Moves the focus of the element's dialog (its tree's root) here: a tree
  // has at most one focused element.
  void setFocus() override;
  bool hasFocus() const override;
  void setToolTip(const char* text) override { toolTip = text ? text : ""; }
  void setSize(Size size) override { this->size = size; }
  Size getSize() const override { return size; }
  // One space in the element's effective text style: 8 x 16 at size 120.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  void setPosition(Point position) override { this->position = position; }
  Point getPosition() const override { return position; }
  void applyStyle() override { applyStyleCount++; }
  void scrollToVisible(const Rect& rect) override { scrolledTo = rect; }
  // Counts the repaint and adds a non-empty rect to the repainted area.
  void repaint(const Rect& rect) override;

  MuElement* getElement() const { return element; }
  // What setEnabled last said: false for a disabled or a locked element.
  bool isEnabled() const { return enabled; }
  const std::string& getToolTip() const { return toolTip; }
  int getApplyStyleCount() const { return applyStyleCount; }
  int getRepaintCount() const { return repaintCount; }
  // The union of the repainted rectangles; empty before any.
  Rect getRepaintArea() const { return repaintArea; }
  // The last rectangle given to scrollToVisible; empty before any.
  Rect getScrolledTo() const { return scrolledTo; }

  // A secret element's value shows as "<hidden>" in the state dump.
  void setSecret(bool secret) { this->secret = secret; }
  bool isSecret() const { return secret; }

  // The headless platform object of element, or null.
  static MuCommonHeadless* of(const MuElement* element);

private:
  MuElement* element;
  bool visible;
  bool enabled = true;
  std::string toolTip;
  Size size;
  Point position;
  int applyStyleCount = 0;
  int repaintCount = 0;
  Rect repaintArea;
  Rect scrolledTo;
  bool secret = false;
};

}  // namespace mui
