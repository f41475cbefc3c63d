#include "tqcore/uilibs/mui/headless/HeadlessControls.h"

#include <algorithm>
#include <memory>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/base/rfb/PixelBuffer.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/HeadlessText.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

namespace mui {

namespace {

int textWidth(const MuElement& element, const char* text) {
  if (!text || !*text) return 0;
  return headless::measureText(text, -1, headless::textSizeOf(element)).width;
}

int oneLine(const MuElement& element) {
  return headless::lineHeight(headless::textSizeOf(element));
}

// The code point of one UTF-8 character for a filter: 0 for control
// characters and text that is no single character.
uint32_t typedCharacter(const std::string& character) {
  if (character.empty()) return 0;
  unsigned char lead = static_cast<unsigned char>(character[0]);
  uint32_t value = lead;
  size_t length = 1;
  if (lead >= 0xf0) {
    value = lead & 0x07;
    length = 4;
  } else if (lead >= 0xe0) {
    value = lead & 0x0f;
    length = 3;
  } else if (lead >= 0xc0) {
    value = lead & 0x1f;
    length = 2;
  }
  if (character.size() != length) return 0;
  for (size_t i = 1; i < length; i++) value = (value << 6) | (character[i] & 0x3f);
  return value < 32 || value == 127 ? 0 : value;
}

// The length of the UTF-8 character starting at text[0].
size_t characterLength(const char* text) {
  unsigned char lead = static_cast<unsigned char>(*text);
  size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  for (size_t i = 1; i < length; i++) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return i;
  }
  return length;
}

}  // namespace

MuButtonHeadless::MuButtonHeadless(MuContainer* parent, const char* id, const char* label,
                                   int style, uint32_t flags)
    : MuButton(parent, id, label, style, flags) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuButtonHeadless::setImage(const char* name, const Size* size, int index) {
  if (index < 0 || index > 2) return;
  slots[index].name = name ? name : "";
  slots[index].size = size ? *size : Size();
}

void MuButtonHeadless::setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) {
  std::unique_ptr<rfb::PixelBuffer> owner(owned ? buffer : nullptr);
  if (index < 0 || index > 2) return;
  slots[index].name = buffer ? "<buffer>" : "";
  slots[index].size = buffer ? Size{buffer->width(), buffer->height()} : Size();
}

Size MuButtonHeadless::preferredSize() const {
  const char* label = getLabel();
  bool hasLabel = label && *label;
  if (getStyle() == Hyperlink) {
    return hasLabel ? headless::measureText(label, -1, headless::textSizeOf(*this)) : Size();
  }
  if (getStyle() == Normal && hasLabel) {
    const Mui::Metrics& metrics = Mui::metrics();
    int width = std::max(metrics.buttonMinWidth, textWidth(*this, label) + 2 * metrics.spacing);
    return Size{width, metrics.buttonHeight};
  }
  Point leading = getImageLeading();
  Point trailing = getImageTrailing();
  return Size{slots[0].size.width + leading.x + trailing.x,
              slots[0].size.height + leading.y + trailing.y};
}

int MuButtonHeadless::getPreferredWidth(int) const { return preferredSize().width; }

int MuButtonHeadless::getPreferredHeight(int) const { return preferredSize().height; }

MuCheckHeadless::MuCheckHeadless(MuContainer* parent, const char* id, const char* label,
                                 int style, MuCheck* radioSibling)
    : MuCheck(parent, id, label, style, radioSibling) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuCheckHeadless::setState(bool checked) {
  this->checked = checked;
  mixed = false;
}

int MuCheckHeadless::getPreferredWidth(int) const {
  return 16 + Mui::metrics().labelGap + textWidth(*this, getLabel());
}

int MuCheckHeadless::getPreferredHeight(int) const { return std::max(16, oneLine(*this)); }

void HeadlessLabelColumn::setWidths(int labelWidth, int controlWidth) {
  givenLabelWidth = labelWidth;
  givenControlWidth = controlWidth;
}

int HeadlessLabelColumn::labelColumn(const MuElement& element) const {
  if (givenLabelWidth >= 0) return givenLabelWidth;
  const char* label = element.getLabel();
  if (!label || !*label) return 0;
  return textWidth(element, label) + Mui::metrics().labelGap;
}

int HeadlessLabelColumn::controlWidth(int defaultWidth) const {
  return givenControlWidth > 0 ? givenControlWidth : defaultWidth;
}

MuChoiceHeadless::MuChoiceHeadless(MuContainer* parent, const char* id, const char* label,
                                   uint32_t flags)
    : MuChoice(parent, id, label), flags(flags) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuChoiceHeadless::setSelection(int itemId) {
  auto i = std::find_if(items.begin(), items.end(),
                        [itemId](const auto& item) { return item.first == itemId; });
  if (i == items.end()) {
    selected = -1;
    text.clear();
    return;
  }
  selected = itemId;
  text = i->second;
}

void MuChoiceHeadless::addItem(int itemId, const char* itemText) {
  auto i = std::find_if(items.begin(), items.end(),
                        [itemId](const auto& item) { return item.first == itemId; });
  if (i != items.end()) {
    i->second = itemText ? itemText : "";
    return;
  }
  items.emplace_back(itemId, itemText ? itemText : "");
}

void MuChoiceHeadless::removeItem(int itemId) {
  items.erase(std::remove_if(items.begin(), items.end(),
                             [itemId](const auto& item) { return item.first == itemId; }),
              items.end());
  if (selected == itemId) {
    selected = -1;
    text.clear();
  }
}

void MuChoiceHeadless::removeAllItems() {
  items.clear();
  selected = -1;
  text.clear();
}

plat::String MuChoiceHeadless::getItemsText() const {
  plat::DString lines;
  for (const auto& item : items) {
    lines.appendf("%d:%s\n", item.first, plat::escapeLineBreaks(item.second.c_str()).str());
  }
  return plat::String(lines.str());
}

int MuChoiceHeadless::getPreferredWidth(int) const {
  return column.labelColumn(*this) + column.controlWidth(160);
}

int MuChoiceHeadless::getPreferredHeight(int) const { return 24; }

void MuChoiceHeadless::setLabelWidths(int labelWidth, int controlWidth) {
  column.setWidths(labelWidth, controlWidth);
  if (getParent()) getParent()->layoutChanged();
}

int MuChoiceHeadless::getDefaultWidth() const { return column.labelColumn(*this); }

MuEditHeadless::MuEditHeadless(MuContainer* parent, const char* id, const char* label, int style,
                               uint32_t flags)
    : MuEdit(parent, id, label, style, flags) {
  std::unique_ptr<MuCommonHeadless> common(new MuCommonHeadless(this));
  common->setSecret(style == Password);
  setCommon(std::move(common));
}

void MuEditHeadless::setText(const char* newText) {
  text = newText ? newText : "";
  selectionStart = selectionEnd = int(text.size());
}

void MuEditHeadless::setSelection(int start, int end) {
  int length = int(text.size());
  if (end < 0 || end > length) end = length;
  start = std::max(0, std::min(start, end));
  selectionStart = start;
  selectionEnd = end;
}

void MuEditHeadless::getSelection(int& start, int& end) const {
  start = selectionStart;
  end = selectionEnd;
}

int MuEditHeadless::getPreferredWidth(int) const {
  return column.labelColumn(*this) + column.controlWidth(200);
}

int MuEditHeadless::getPreferredHeight(int) const {
  if (getEditStyle() == Multiline) return 4 * oneLine(*this) + 8;
  return 24;
}

void MuEditHeadless::setLabelWidths(int labelWidth, int controlWidth) {
  column.setWidths(labelWidth, controlWidth);
  if (getParent()) getParent()->layoutChanged();
}

int MuEditHeadless::getDefaultWidth() const { return column.labelColumn(*this); }

bool MuEditHeadless::type(const std::string& character) {
  std::string proposed = text.substr(0, size_t(selectionStart)) + character +
                         text.substr(size_t(selectionEnd));
  if (filter && !filter->isValid(this, proposed.c_str(), typedCharacter(character))) return false;
  text = proposed;
  selectionStart = selectionEnd = selectionStart + int(character.size());
  notifyObservers(this, NotifyChanged);
  return true;
}

MuFrameHeadless::MuFrameHeadless(MuContainer* parent, const char* id, const char* label,
                                 int style)
    : MuFrame(parent, id, label, style) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuFrameHeadless::addChild(MuElement* element) {
  MuFrame::addChild(element);
  layoutChildren();
}

Point MuFrameHeadless::getChildOrigin() const {
  const char* label = getLabel();
  if (getFrameStyle() == Titled && label && *label) return Point{0, oneLine(*this)};
  return Point();
}

void MuFrameHeadless::layoutChildren() {
  MuElement* child = getChild();
  if (!child) return;
  Size size = getSize();
  Size margins = getMargins();
  int title = getChildOrigin().y;
  child->setPosition(Point{margins.width, margins.height});
  child->setSize(Size{std::max(0, size.width - 2 * margins.width),
                      std::max(0, size.height - title - 2 * margins.height)});
}

int MuFrameHeadless::getPreferredWidth(int height) const {
  MuElement* child = getChild();
  Size margins = getMargins();
  int across = height < 0 ? -1 : std::max(0, height - getChildOrigin().y - 2 * margins.height);
  return (child ? child->getPreferredWidth(across) : 0) + 2 * margins.width;
}

int MuFrameHeadless::getPreferredHeight(int width) const {
  MuElement* child = getChild();
  Size margins = getMargins();
  int across = width < 0 ? -1 : std::max(0, width - 2 * margins.width);
  return (child ? child->getPreferredHeight(across) : 0) + 2 * margins.height +
         getChildOrigin().y;
}

int headlessType(MuEdit* edit, const std::string& text) {
  MuEditHeadless* headlessEdit = dynamic_cast<MuEditHeadless*>(edit);
  if (!headlessEdit || headlessEdit->getFlags() != 0 || !headlessEdit->isShown()) return 0;
  int taken = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = std::min(characterLength(text.c_str() + i), text.size() - i);
    if (headlessEdit->type(text.substr(i, length))) taken++;
    i += length;
  }
  return taken;
}

}  // namespace mui
