// mui::MuElement: a node of an element tree whose root is a dialog. It holds
// the platform-independent state (id, label, flags, text style, observers),
// forwards every visible effect to its platform object (mui::MuCommon) and
// gives automation its state text and dotted path.
//
// Elements live on the user-interface thread. An observer may add or remove
// observers, or delete the element, from inside a notification.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/Geometry.h"
#include "tqcore/base/tqutil/MouseCallback.h"
#include "tqcore/uilibs/mui/MuCommon.h"
#include "tqcore/uilibs/mui/MuObserver.h"

namespace mui {

class MuContainer;
class MuElement;

// Told of each layout fault that mui::MuElement::checkLayout finds.
class MuLayoutCheckObserver {
public:
  virtual ~MuLayoutCheckObserver() {}
  virtual void report(MuElement* element, const char* message) = 0;
};

class MuElement : public MuObserver, public tqutil::MouseCallback {
public:
  // Bits of the flags word.
  enum Flags : uint32_t { Disabled = 1, Locked = 2 };
  // The keys of handleSpecialKey.
  enum SpecialKey { KeyReturn = 0, KeyEscape = 1 };

  // Copies id and label (either may be null). The element is not added to
  // parent: the generic create functions do that (mui::MuContainer::addChild).
  MuElement(MuContainer* parent, const char* id, const char* label);
  // Ends every notification running on this element, deletes the platform
  // object. It neither detaches from the parent nor notifies anybody.
  ~MuElement() override;
  MuElement(const MuElement&) = delete;
  MuElement& operator=(const MuElement&) = delete;

  // The operations below forward to the platform object and do nothing (or
  // answer 0, false, a zero size) without one, unless they say otherwise.
  virtual void setVisible(bool shown);
  virtual bool isVisible() const;
  // The locked flag; containers also answer true for a locked visible child.
  virtual bool isLocked() const;
  // Forwards, then tells the root dialog (mui::MuDialog::elementFocused).
  virtual void setFocus();
  virtual bool hasFocus() const;
  // This element when it has the focus; containers search their children.
  virtual MuElement* getFocused();
  virtual void setToolTip(const char* text);
  virtual void setSize(Size size);
  virtual Size getSize() const;
  // In the parent's child coordinates.
  virtual void setPosition(Point position);
  virtual Point getPosition() const;
  // The parent's dialog position plus this element's position; the fatal
  // assertion "parent" for a root that does not override it.
  virtual Point getDialogPosition() const;
  // height, width: the space available across, -1 when unconstrained.
  virtual int getPreferredWidth(int height) const;
  virtual int getPreferredHeight(int width) const;
  // Copies style into the own style (made first when missing), then applyStyle.
  virtual void setStyle(const plat::Markup::Style& style);
  virtual void applyStyle();
  // In element coordinates.
  virtual void scrollToVisible(const Rect& rect);
  virtual void repaint(const Rect& rect);
  // Labelled controls store the two widths and lay out again; here nothing.
  virtual void setLabelWidths(int labelWidth, int controlWidth);
  // getPreferredWidth(1); labelled controls answer their label's width.
  virtual int getDefaultWidth() const;
  // The automation type name: "element" here.
  virtual const char* getTypeName() const;
  // The base lines, each ending in "\n": "shown %d", "enabled %d", "locked
  // %d" (the flag), "pos x,y", "size w,h" and, with a label, "label %s" with
  // line breaks and backslashes escaped. Types append their own lines.
  virtual plat::String getStateText() const;
  // Empty; lists, pagers and choices list their items.
  virtual plat::String getItemsText() const;
  // This element for a null path, else null; containers search.
  virtual MuElement* findByPath(const char* path);
  // Nothing; containers lay out their children.
  virtual void relayout();
  // An automation command with its argument (may be null): 1 when performed.
  // Nothing is performed here.
  virtual int performCommand(const char* command, const char* argument);
  // key: KeyReturn or KeyEscape; true when the element consumed it.
  virtual bool handleSpecialKey(int key, bool shift);
  // Passes the event on to the mouse callback when one is set.
  bool mouseEvent(const tqutil::MouseEvent& event) override;
  // Reports "Overflowing by %d units" when the preferred height for the
  // current width exceeds the current height, and "Outside the dialog by %d
  // units" when the element is shown and its frame reaches past the root
  // dialog's content by that much on some side (what a scroll view holds
  // is not checked so).
  virtual void checkLayout(MuLayoutCheckObserver& checker);
  // Called after every change of the disabled or locked flag.
  virtual void enabledChanged();

  // The disabled flag: tells the platform object enabled exactly when no
  // flag is set (a locked element is disabled on screen too).
  void setEnabled(bool enabled);
  void setLocked(bool locked);
  bool isEnabled() const { return !(flags_ & Disabled); }
  uint32_t getFlags() const { return flags_; }
  // False when any ancestor is not shown, else isVisible.
  bool isShown() const;

  // The own style, else the nearest ancestor's; the fatal assertion "parent"
  // when no element up to the root has one.
  const plat::Markup::Style& getStyle() const;
  // The own style, or null when the parent's applies.
  const plat::Markup::Style* getOwnStyle() const { return style_.get(); }
  // The own style, made with the defaults (size 120, weight 400) when missing.
  plat::Markup::Style& ownStyle();
  // Replace the own style's colour or background name (null allowed), then
  // applyStyle.
  void setTextColour(const char* name);
  void setBackground(const char* name);
  // In 1/120 of the system text size; then applyStyle.
  void setTextSize(int size);

  // The dotted path below the dialog: null for the root, the parent's path
  // for an element without id, else the parent's path, ".", and the id
  // ("buttons.ok").
  plat::String getPath() const;

  // Appends observer (duplicates allowed) or, with add false, removes every
  // occurrence of it, also from the notifications running on this element.
  void setObserver(MuObserver* observer, bool add);
  // Calls notify(source, code) of every observer in order, then bubbles to
  // the parent. Observers removed meanwhile are skipped, observers added
  // meanwhile wait for the next notification; when the element is deleted by
  // an observer nothing more happens.
  void notifyObservers(MuElement* source, uint32_t code);

  const char* getId() const { return id_.get(); }
  const char* getLabel() const { return label_.get(); }
  MuContainer* getParent() const { return parent_; }

  // The platform object; the back-end sets it once, the element owns it.
  MuCommon* getCommon() const { return common_.get(); }
  void setCommon(std::unique_ptr<MuCommon> common);

  tqutil::MouseCallback* getMouseCallback() const { return mouseCallback_; }
  void setMouseCallback(tqutil::MouseCallback* callback) { mouseCallback_ = callback; }

protected:
  // Replaces the label with a copy of label (null allowed); false when it
  // was already equal.
  bool replaceLabel(const char* label);

private:
  // One per notifyObservers running on this element, innermost first.
  struct NotifyRecord {
    std::vector<MuObserver*> pending;  // still to call, last first
    NotifyRecord* next;
    bool dead;
  };

  void tellCommonEnabled();
  // How far the frame reaches past the root dialog's content on its worst
  // side; 0 when it lies inside, is not shown, has no dialog as root or is
  // held by a scroll view.
  int outsideDialogBy() const;

  std::unique_ptr<MuCommon> common_;
  std::vector<MuObserver*> observers_;
  NotifyRecord* pendingNotify_ = nullptr;
  plat::String label_;
  plat::String id_;
  MuContainer* parent_;
  uint32_t flags_ = 0;
  std::unique_ptr<plat::Markup::Style> style_;
  tqutil::MouseCallback* mouseCallback_ = nullptr;
};

}  // namespace mui
