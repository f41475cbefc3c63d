/*
 * Headless back-ends of buttons, checks, choices, edits, frames and output views: they keep in
 * plain fields the state a drawn control would show, and compute preferred sizes from the headless
 * text metrics and Mui::metrics. Each constructor installs a MuCommonHeadless through setCommon.
 * Choices keep titles in a vector with an id-to-index map, and edits keep text with a byte-offset
 * selection that type and headlessType change through the filter. A frame places its one child
 * inside the margins, and an output view keeps topLine so that the last line ends the view.
 */
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"

#include <algorithm>
#include <memory>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/base/rfb/PixelBuffer.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/HeadlessText.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

namespace mui {

namespace {

// Null or empty text measures 0 without calling the measurer; otherwise the whole string (length
// -1) is measured at the element's text size.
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
  // The lead byte gives the sequence length and its payload bits, e.g. "é" is 0xc3 0xa9: 0xc3
  // gives value 0x03 and length 2, then (0x03 << 6) | 0x29 = 0xe9.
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
  // A string that is not exactly one sequence yields 0, e.g. "ab" has lead 'a' (length 1) but size
  // 2.
  if (character.size() != length) return 0;
  for (size_t i = 1; i < length; i++) value = (value << 6) | (character[i] & 0x3f);
  return value < 32 || value == 127 ? 0 : value;
}

// The length of the UTF-8 character starting at text[0].
size_t characterLength(const char* text) {
  // Counting stops at the first byte that is not 10xxxxxx, so a cut sequence comes out shorter,
  // never below 1; a terminating NUL also stops it.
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
  // The index must name one of the three slots.
  if (index < 0 || index > 2) return;
  slots[index].name = name ? name : "";
  slots[index].size = size ? *size : Size();
}

void MuButtonHeadless::setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) {
  // The owner is taken before the index check, so an owned buffer is released even when the index
  // is rejected.
  std::unique_ptr<rfb::PixelBuffer> owner(owned ? buffer : nullptr);
  if (index < 0 || index > 2) return;
  slots[index].name = buffer ? "<buffer>" : "";
  slots[index].size = buffer ? Size{buffer->width(), buffer->height()} : Size();
}

Size MuButtonHeadless::preferredSize() const {
  const char* label = getLabel();
  bool hasLabel = label && *label;
  // A link is exactly its text, or 0 x 0 without a label.
  if (getStyle() == Hyperlink) {
    return hasLabel ? headless::measureText(label, -1, headless::textSizeOf(*this)) : Size();
  }
  if (getStyle() == Normal && hasLabel) {
    const Mui::Metrics& metrics = Mui::metrics();
    // E.g. text 40 wide and spacing 8 give 56, raised to buttonMinWidth when that is larger.
    int width = std::max(metrics.buttonMinWidth, textWidth(*this, label) + 2 * metrics.spacing);
    return Size{width, metrics.buttonHeight};
  }
  // Every other case (image styles, or an unlabelled Normal button) is slot 0's size plus the
  // leading and trailing insets; with no image set, only the insets.
  Point leading = getImageLeading();
  Point trailing = getImageTrailing();
  return Size{slots[0].size.width + leading.x + trailing.x,
              slots[0].size.height + leading.y + trailing.y};
}

// The other dimension is ignored; both axes come from preferredSize.
int MuButtonHeadless::getPreferredWidth(int) const { return preferredSize().width; }

int MuButtonHeadless::getPreferredHeight(int) const { return preferredSize().height; }

MuCheckHeadless::MuCheckHeadless(MuContainer* parent, const char* id, const char* label,
                                 int style, MuCheck* radioSibling)
    : MuCheck(parent, id, label, style, radioSibling) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

int MuCheckHeadless::getPreferredWidth(int) const {
  // 16 is the fixed box width, placed ahead of the gap and the label text.
  return 16 + Mui::metrics().labelGap + textWidth(*this, getLabel());
}

int MuCheckHeadless::getPreferredHeight(int) const { return std::max(16, oneLine(*this)); }

int headlessLabelWidth(const MuElement& element) {
  return textWidth(element, element.getLabel());
}

int headlessLabelColumn(const MuElement& element) {
  int width = headlessLabelWidth(element);
  // No label means no gap either, so an unlabelled control's column is 0.
  return width ? width + Mui::metrics().labelGap : 0;
}

MuChoiceHeadless::MuChoiceHeadless(MuContainer* parent, const char* id, const char* label,
                                   uint32_t flags)
    : MuChoice(parent, id, label), flags(flags) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuChoiceHeadless::setSelection(int itemId) {
  auto found = idToIndex.find(itemId);
  // An unknown id clears the selection rather than keeping the old one.
  if (found == idToIndex.end()) {
    selectedIndex = -1;
    if (isComboBox()) comboText.clear();
    return;
  }
  selectedIndex = found->second;
  if (isComboBox()) comboText = titles[size_t(selectedIndex)];
}

int MuChoiceHeadless::getSelection() const {
  if (selectedIndex < 0) return -1;
  // A linear reverse lookup: addItem and removeItem keep each index held by at most one id, so the
  // first match is the answer.
  for (const auto& entry : idToIndex) {
    if (entry.second == selectedIndex) return entry.first;
  }
  return -1;
}

void MuChoiceHeadless::setText(const char* text) {
  std::string value = text ? text : "";
  if (isComboBox()) {
    comboText = value;
    return;
  }
  // A pop-up list takes the first title equal to the text; no match leaves the selection as it
  // was.
  auto found = std::find(titles.begin(), titles.end(), value);
  if (found != titles.end()) selectedIndex = int(found - titles.begin());
}

plat::String MuChoiceHeadless::getText() const {
  if (isComboBox()) return plat::String(comboText.c_str());
  return plat::String(selectedIndex < 0 ? "" : titles[size_t(selectedIndex)].c_str());
}

void MuChoiceHeadless::addItem(int itemId, const char* itemText) {
  // Removing first keeps ids unique; a reused id's item moves to the end of the list.
  removeItem(itemId);
  titles.push_back(itemText ? itemText : "");
  idToIndex[itemId] = int(titles.size()) - 1;
}

void MuChoiceHeadless::removeItem(int itemId) {
  auto found = idToIndex.find(itemId);
  if (found == idToIndex.end()) return;
  int index = found->second;
  idToIndex.erase(found);
  // Erasing from titles shifts later items down, so the selected index and every later mapped
  // index drop by one below.
  titles.erase(titles.begin() + index);
  if (selectedIndex == index)
    selectedIndex = -1;
  else if (selectedIndex > index)
    selectedIndex--;
  for (auto& entry : idToIndex) {
    if (entry.second > index) entry.second--;
  }
}

void MuChoiceHeadless::removeAllItems() {
  titles.clear();
  idToIndex.clear();
  selectedIndex = -1;
}

plat::String MuChoiceHeadless::getItemsText() const {
  // An inverse map gives each index its id, e.g. ids 7 "A" and 3 "B" added in that order print
  // "7:A\n3:B\n"; a title with no id would print -1.
  std::map<int, int> idAt;
  for (const auto& entry : idToIndex) idAt[entry.second] = entry.first;
  plat::DString lines;
  for (size_t i = 0; i < titles.size(); i++) {
    auto found = idAt.find(int(i));
    lines.appendf("%d:%s\n", found == idAt.end() ? -1 : found->second,
                  plat::escapeLineBreaks(titles[i].c_str()).str());
  }
  return plat::String(lines.str());
}

int MuChoiceHeadless::getPreferredWidth(int) const {
  // The field part is a fixed 160 wide after the label column.
  return headlessLabelColumn(*this) + 160;
}

int MuChoiceHeadless::getPreferredHeight(int) const { return 24; }

int MuChoiceHeadless::getDefaultWidth() const { return headlessLabelWidth(*this); }

MuEditHeadless::MuEditHeadless(MuContainer* parent, const char* id, const char* label, int style,
                               uint32_t flags)
    : MuEdit(parent, id, label, style, flags) {
  std::unique_ptr<MuCommonHeadless> common(new MuCommonHeadless(this));
  // Only the Password style marks the common state as secret.
  common->setSecret(style == Password);
  setCommon(std::move(common));
}

void MuEditHeadless::setText(const char* newText) {
  text = newText ? newText : "";
  // Offsets are in bytes, so the caret sits after the last byte.
  selectionStart = selectionEnd = int(text.size());
}

void MuEditHeadless::setFocus() {
  MuEdit::setFocus();
  // The base may decline the focus; the selection then stays as it was.
  if (!hasFocus()) return;
  selectionStart = 0;
  selectionEnd = int(text.size());
}

void MuEditHeadless::setSelection(int start, int end) {
  if (!hasFocus()) return;
  if (start < 0) {
    selectionStart = selectionEnd = int(text.size());
    return;
  }
  // end -1 keeps -1 as the length, and end below start gives an empty range, e.g. (2, 5) gives
  // length 3 before utf8AlignRange adjusts start and length in place.
  int length = end < 0 ? -1 : std::max(end - start, 0);
  plat::utf8AlignRange(text.c_str(), start, length);
  selectionStart = start;
  selectionEnd = start + length;
}

void MuEditHeadless::getSelection(int& start, int& end) const {
  // Both outputs are zeroed first, so callers get (0, 0) when unfocused.
  start = end = 0;
  if (!hasFocus()) return;
  start = selectionStart;
  end = selectionEnd;
}

int MuEditHeadless::getPreferredWidth(int) const {
  return headlessLabelColumn(*this) + 200;
}

int MuEditHeadless::getPreferredHeight(int) const {
  // Four text lines plus 8 for the box edges; single-line edits are a fixed 24.
  if (getEditStyle() == Multiline) return 4 * oneLine(*this) + 8;
  return 24;
}

int MuEditHeadless::getDefaultWidth() const { return headlessLabelWidth(*this); }

bool MuEditHeadless::type(const std::string& character) {
  // The selected bytes are replaced, e.g. "abc" with selection 1..2 and "x" gives "axc" and a
  // caret at 2.
  std::string proposed = text.substr(0, size_t(selectionStart)) + character +
                         text.substr(size_t(selectionEnd));
  // The filter sees the whole proposed text and the typed code point, which is 0 for control
  // characters and multi-character input.
  if (filter && !filter->isValid(this, proposed.c_str(), typedCharacter(character))) return false;
  text = proposed;
  selectionStart = selectionEnd = selectionStart + int(character.size());
  // Observers are told only when the text actually changed.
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
  // Only a Titled frame with a non-empty label reserves a line for the title.
  if (getFrameStyle() == Titled && label && *label) return Point{0, oneLine(*this)};
  return Point();
}

void MuFrameHeadless::layoutChildren() {
  MuElement* child = getChild();
  if (!child) return;
  Size size = getSize();
  Size margins = getMargins();
  int title = getChildOrigin().y;
  // The title only shortens the child, e.g. height 200, margins 10 and a 16-pixel title give 200 -
  // 16 - 20 = 164.
  child->setPosition(Point{margins.width, margins.height});
  child->setSize(Size{std::max(0, size.width - 2 * margins.width),
                      std::max(0, size.height - title - 2 * margins.height)});
}

int MuFrameHeadless::getPreferredWidth(int height) const {
  MuElement* child = getChild();
  Size margins = getMargins();
  // -1 passes through as no limit; otherwise the child gets what remains after the title and both
  // margins.
  int across = height < 0 ? -1 : std::max(0, height - getChildOrigin().y - 2 * margins.height);
  return (child ? child->getPreferredWidth(across) : 0) + 2 * margins.width;
}

int MuFrameHeadless::getPreferredHeight(int width) const {
  MuElement* child = getChild();
  Size margins = getMargins();
  // Same as for width: -1 stays unconstrained, otherwise both horizontal margins are removed.
  int across = width < 0 ? -1 : std::max(0, width - 2 * margins.width);
  return (child ? child->getPreferredHeight(across) : 0) + 2 * margins.height +
         getChildOrigin().y;
}

MuOutputViewHeadless::MuOutputViewHeadless(MuContainer* parent, const char* id)
    : MuOutputView(parent, id) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

void MuOutputViewHeadless::setSize(Size size) {
  MuOutputView::setSize(size);
  // After a resize the view scrolls again so the last line stays at the bottom.
  scrollToEnd();
}

int MuOutputViewHeadless::linesInSight() const {
  // Both maxima guard against a zero line height and an empty view, e.g. 100 high with 16-pixel
  // lines holds 6.
  return std::max(1, getSize().height / std::max(1, oneLine(*this)));
}

bool MuOutputViewHeadless::showsEnd() const { return topLine + linesInSight() >= getLineCount(); }

// E.g. 20 lines with 6 in sight give topLine 14; fewer lines than fit give 0.
void MuOutputViewHeadless::scrollToEnd() { topLine = std::max(0, getLineCount() - linesInSight()); }

int headlessType(MuEdit* edit, const std::string& text) {
  MuEditHeadless* headlessEdit = dynamic_cast<MuEditHeadless*>(edit);
  // Anything other than a headless edit, an edit with any flag set, or a hidden edit takes
  // nothing.
  if (!headlessEdit || headlessEdit->getFlags() != 0 || !headlessEdit->isShown()) return 0;
  int taken = 0;
  for (size_t i = 0; i < text.size();) {
    // The minimum keeps a sequence cut off at the end of the text inside the string.
    size_t length = std::min(characterLength(text.c_str() + i), text.size() - i);
    // A rejected character is skipped and typing goes on with the next one; only accepted
    // characters are counted.
    if (headlessEdit->type(text.substr(i, length))) taken++;
    i += length;
  }
  return taken;
}

}  // namespace mui
