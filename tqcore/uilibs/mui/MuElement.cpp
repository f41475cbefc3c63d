/*
 * Implements the element base: each visible operation is forwarded to the platform object with a
 * neutral answer when there is none, the disabled and locked flags are kept, text styles are
 * inherited up the parent chain, and the automation state text, dotted paths and layout checks are
 * produced. Notifications can re-enter and can delete the element. Each running notifyObservers
 * keeps a NotifyRecord on the stack, linked from pendingNotify_ innermost first, so that
 * setObserver and the destructor can reach every notification still in progress.
 */
#include "tqcore/uilibs/mui/MuElement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuScroll.h"

namespace mui {

namespace {

// Read by nothing in the toolkit; registered so that it can be set like any
// other setting. Here rather than in a file of its own, so that every
// program with elements has it.
plat::BoolParameter debugLayout("_DebugLayout", "", false);

}  // namespace

MuElement::MuElement(MuContainer* parent, const char* id, const char* label)
    : label_(label), id_(id), parent_(parent) {}

MuElement::~MuElement() {
  // Marks every running notification dead, so its loop returns and its guard leaves pendingNotify_
  // alone once this element is gone.
  for (NotifyRecord* record = pendingNotify_; record; record = record->next) record->dead = true;
  common_.reset();
  observers_.clear();
}

void MuElement::setCommon(std::unique_ptr<MuCommon> common) { common_ = std::move(common); }

void MuElement::setVisible(bool shown) {
  if (common_) common_->setVisible(shown);
}

bool MuElement::isVisible() const { return common_ && common_->isVisible(); }

bool MuElement::isLocked() const { return (flags_ & Locked) != 0; }

void MuElement::setFocus() {
  if (common_) common_->setFocus();
  // getDialog answers null when the root is not a dialog, and then the focus is only forwarded.
  if (MuDialog* dialog = MuDialog::getDialog(this)) dialog->elementFocused(this);
}

bool MuElement::hasFocus() const { return common_ && common_->hasFocus(); }

MuElement* MuElement::getFocused() { return hasFocus() ? this : nullptr; }

void MuElement::setToolTip(const char* text) {
  if (common_) common_->setToolTip(text);
}

void MuElement::setSize(Size size) {
  if (common_) common_->setSize(size);
}

Size MuElement::getSize() const { return common_ ? common_->getSize() : Size(); }

void MuElement::setPosition(Point position) {
  if (common_) common_->setPosition(position);
}

Point MuElement::getPosition() const { return common_ ? common_->getPosition() : Point(); }

Point MuElement::getDialogPosition() const {
  // Only a root has no parent, so a root that does not override this reaches the assertion.
  if (!parent_) plat::assertionFailed(PLAT_ASSERTION("parent"));
  Point origin = parent_->getDialogPosition();
  Point own = getPosition();
  return Point{origin.x + own.x, origin.y + own.y};
}

int MuElement::getPreferredWidth(int height) const {
  return common_ ? common_->getPreferredWidth(height) : 0;
}

int MuElement::getPreferredHeight(int width) const {
  return common_ ? common_->getPreferredHeight(width) : 0;
}

void MuElement::setStyle(const plat::Markup::Style& style) {
  ownStyle() = style;
  applyStyle();
}

void MuElement::applyStyle() {
  if (common_) common_->applyStyle();
}

void MuElement::scrollToVisible(const Rect& rect) {
  if (common_) common_->scrollToVisible(rect);
}

void MuElement::repaint(const Rect& rect) {
  if (common_) common_->repaint(rect);
}

void MuElement::setLabelWidths(int, int) {}

int MuElement::getDefaultWidth() const { return getPreferredWidth(1); }

const char* MuElement::getTypeName() const { return "element"; }

plat::String MuElement::getStateText() const {
  plat::DString text;
  text.appendf("shown %d\n", isShown() ? 1 : 0);
  text.appendf("enabled %d\n", isEnabled() ? 1 : 0);
  text.appendf("locked %d\n", (flags_ & Locked) ? 1 : 0);
  char pair[32];
  Point position = getPosition();
  // Writes the pair as "x,y"; two ints and a comma take at most 23 characters, well within 32.
  snprintf(pair, sizeof pair, "%d%s%d", position.x, ",", position.y);
  text.appendf("pos %s\n", pair);
  Size size = getSize();
  snprintf(pair, sizeof pair, "%d%s%d", size.width, ",", size.height);
  text.appendf("size %s\n", pair);
  if (!label_.isNull()) text.appendf("label %s\n", plat::escapeLineBreaks(label_.get()).str());
  return plat::String(text.str());
}

plat::String MuElement::getItemsText() const { return plat::String(""); }

// The base holds no children, so any non-null path finds nothing.
MuElement* MuElement::findByPath(const char* path) { return path ? nullptr : this; }

void MuElement::relayout() {}

int MuElement::performCommand(const char*, const char*) { return 0; }

bool MuElement::handleSpecialKey(int, bool) { return false; }

bool MuElement::mouseEvent(const tqutil::MouseEvent& event) {
  return mouseCallback_ && mouseCallback_->mouseEvent(event);
}

void MuElement::checkLayout(MuLayoutCheckObserver& checker) {
  Size size = getSize();
  int preferred = getPreferredHeight(size.width);
  // For example, a size of 100x40 with a preferred height of 55 reports "Overflowing by 15 units".
  if (preferred > size.height) {
    plat::DString message;
    message.appendf("Overflowing by %d units", preferred - size.height);
    checker.report(this, message.str());
  }
  int outside = outsideDialogBy();
  if (outside > 0) {
    plat::DString message;
    message.appendf("Outside the dialog by %d units", outside);
    checker.report(this, message.str());
  }
}

int MuElement::outsideDialogBy() const {
  if (!isShown()) return 0;
  // The top left corner in the root's content coordinates: each position is
  // relative to its parent's child origin (a frame's border, a pager's tabs).
  Point at;
  const MuElement* root = this;
  for (const MuElement* e = this; e->parent_; e = e->parent_) {
    // What a scroll view holds may lie outside it by design.
    if (dynamic_cast<const MuScroll*>(e->parent_)) return 0;
    Point own = e->getPosition();
    Point origin = e->parent_->getChildOrigin();
    at.x += own.x + origin.x;
    at.y += own.y + origin.y;
    root = e->parent_;
  }
  // root stays this when there is no parent; a tree whose root is not a dialog has no content to
  // measure against.
  if (root == this || !dynamic_cast<const MuDialog*>(root)) return 0;
  Size size = getSize();
  Size room = root->getSize();
  // The largest overshoot over the four sides: at (-3,10), size 50x20, room 40x100 gives max(3,
  // -10, 7, -70) = 7.
  int excess = std::max({-at.x, -at.y, at.x + size.width - room.width,
                         at.y + size.height - room.height});
  return std::max(excess, 0);
}

void MuElement::enabledChanged() {}

void MuElement::tellCommonEnabled() {
  // Enabled on screen only when neither Disabled nor Locked is set.
  if (common_) common_->setEnabled(flags_ == 0);
}

void MuElement::setEnabled(bool enabled) {
  // The platform object and enabledChanged are told on every call, even when the flag was already
  // as requested.
  flags_ = enabled ? (flags_ & ~uint32_t(Disabled)) : (flags_ | Disabled);
  tellCommonEnabled();
  enabledChanged();
}

void MuElement::setLocked(bool locked) {
  flags_ = locked ? (flags_ | Locked) : (flags_ & ~uint32_t(Locked));
  tellCommonEnabled();
  enabledChanged();
}

bool MuElement::isShown() const {
  // An element without a platform object counts as not visible, so it also hides everything below
  // it.
  for (const MuElement* e = parent_; e; e = e->parent_) {
    if (!e->isVisible()) return false;
  }
  return isVisible();
}

const plat::Markup::Style& MuElement::getStyle() const {
  const MuElement* e = this;
  // Climbs to the nearest element with its own style; a tree where none has one ends at the root's
  // assertion.
  while (!e->style_) {
    if (!e->parent_) plat::assertionFailed(PLAT_ASSERTION("parent"));
    e = e->parent_;
  }
  return *e->style_;
}

plat::Markup::Style& MuElement::ownStyle() {
  // Once made, getStyle stops here, so later style changes on ancestors no longer reach this
  // element.
  if (!style_) style_.reset(new plat::Markup::Style());
  return *style_;
}

namespace {

// Replaces name with a copy of value unless they are equal.
void replaceName(plat::String& name, const char* value) {
  // Two nulls count as equal, as do equal strings, so an unchanged name is not copied again.
  if (name.isNull() && !value) return;
  if (!name.isNull() && value && strcmp(name.get(), value) == 0) return;
  name.assign(value);
}

}  // namespace

void MuElement::setTextColour(const char* name) {
  replaceName(ownStyle().colour, name);
  applyStyle();
}

void MuElement::setBackground(const char* name) {
  replaceName(ownStyle().background, name);
  applyStyle();
}

void MuElement::setTextSize(int size) {
  ownStyle().size = size;
  applyStyle();
}

bool MuElement::replaceLabel(const char* label) {
  // Same equality rule as replaceName; the answer tells callers whether anything changed.
  if (label_.isNull() && !label) return false;
  if (!label_.isNull() && label && strcmp(label_.get(), label) == 0) return false;
  label_.assign(label);
  return true;
}

plat::String MuElement::getPath() const {
  if (!parent_) return plat::String();
  plat::String parentPath = parent_->getPath();
  // An element without id adds no segment, so its children take their path from its parent's.
  if (id_.isNull()) return parentPath;
  // An empty parent path, as for the root's direct children, gives the bare id with no leading
  // dot.
  if (parentPath.empty()) return plat::String(id_.get());
  return plat::String::format("%s.%s", parentPath.str(), id_.get());
}

void MuElement::setObserver(MuObserver* observer, bool add) {
  if (add) {
    // Duplicates are kept, and each occurrence is notified once per notification.
    observers_.push_back(observer);
    return;
  }
  // Also strips the observer from the pending lists of running notifications, so it is not called
  // after its removal.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
  for (NotifyRecord* record = pendingNotify_; record; record = record->next) {
    std::vector<MuObserver*>& pending = record->pending;
    pending.erase(std::remove(pending.begin(), pending.end(), observer), pending.end());
  }
}

void MuElement::notifyObservers(MuElement* source, uint32_t code) {
  // The reversed snapshot lets pop_back give registration order, and observers added during the
  // loop are not in it.
  NotifyRecord record{std::vector<MuObserver*>(observers_.rbegin(), observers_.rend()),
                      pendingNotify_, false};
  // Pushes this record as the innermost; nested notifications unlink theirs before returning, so
  // the stack stays in order.
  pendingNotify_ = &record;
  // Unlinks the record however the loop is left (an observer may throw),
  // unless the element is gone.
  bool linked = true;
  struct Unlink {
    MuElement* element;
    NotifyRecord* record;
    bool* linked;
    ~Unlink() {
      // A dead record means the destructor ran, and the element must not be touched.
      if (*linked && !record->dead) element->pendingNotify_ = record->next;
    }
  } unlink{this, &record, &linked};

  while (!record.pending.empty()) {
    MuObserver* observer = record.pending.back();
    record.pending.pop_back();
    observer->notify(source, code);
    // The element was deleted by the observer: stop without bubbling, since parent_ can no longer
    // be read.
    if (record.dead) return;
  }
  MuContainer* parent = parent_;
  if (parent) {
    // Bubbling is the last use of this element.
    pendingNotify_ = record.next;
    linked = false;
    parent->notifyObservers(source, code);
  }
}

}  // namespace mui
