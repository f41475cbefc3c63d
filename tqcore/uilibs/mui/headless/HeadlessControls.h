// The headless back-ends of buttons, checks, choices, edits and frames. They
// keep the state a screen would show and measure with the headless text
// metrics (HeadlessText.h):
// - a labelled push button prefers max(buttonMinWidth, text + 2 x spacing)
//   by buttonHeight; a link its text; an image button its image plus margins;
// - a check prefers 16 + labelGap + text by max(16, one line);
// - a choice prefers its label column + 160 by 24, an edit its label column
//   + 200 by 24 (multi-line: 4 lines + 8). The label column is the label's
//   width plus labelGap, or the width given by setLabelWidths;
// - a frame prefers its child's size plus margins and, titled with a label,
//   one line above the child.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuFrame.h"

namespace mui {

class MuButtonHeadless : public MuButton {
public:
  MuButtonHeadless(MuContainer* parent, const char* id, const char* label, int style,
                   uint32_t flags);

  // Keeps the name and the requested size (0 x 0 without one) of the slot;
  // an index outside 0..2 is ignored.
  void setImage(const char* name, const Size* size, int index) override;
  // Keeps the slot as "<buffer>" with the buffer's size; an owned buffer is
  // deleted at once, since nothing draws it here.
  void setImageBuffer(rfb::PixelBuffer* buffer, bool owned, int index) override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

  // The image name of slot index, empty when none.
  const std::string& getImageName(int index) const { return slots[index < 0 || index > 2 ? 0 : index].name; }

private:
  struct Slot {
    std::string name;
    Size size;
  };
  Size preferredSize() const;

  Slot slots[3];
};

class MuCheckHeadless : public MuCheck {
public:
  MuCheckHeadless(MuContainer* parent, const char* id, const char* label, int style,
                  MuCheck* radioSibling);

  // Setting the state ends the mixed state, as on screen.
  void setState(bool checked) override;
  bool getState() const override { return checked; }
  void setMixed(bool mixed) override { this->mixed = mixed; }
  bool isMixed() const override { return mixed; }
  void setLabel(const char* label) override { replaceLabel(label); }
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;

private:
  bool checked = false;
  bool mixed = false;
};

// The label column shared by choices and edits.
class HeadlessLabelColumn {
public:
  void setWidths(int labelWidth, int controlWidth);
  // The given label width, else the label's text width plus labelGap (0
  // without a label).
  int labelColumn(const MuElement& element) const;
  // The given control width, else defaultWidth.
  int controlWidth(int defaultWidth) const;

private:
  int givenLabelWidth = -1;
  int givenControlWidth = -1;
};

class MuChoiceHeadless : public MuChoice {
public:
  MuChoiceHeadless(MuContainer* parent, const char* id, const char* label, uint32_t flags);

  // An id without an item selects nothing (-1) and clears the text.
  void setSelection(int itemId) override;
  int getSelection() const override { return selected; }
  int getItemCount() const override { return int(items.size()); }
  void setText(const char* text) override { this->text = text ? text : ""; }
  plat::String getText() const override { return plat::String(text.c_str()); }
  void addItem(int itemId, const char* text) override;
  void removeItem(int itemId) override;
  void removeAllItems() override;
  // One line "%d:%s\n" per item in order, the text's line breaks escaped.
  plat::String getItemsText() const override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  void setLabelWidths(int labelWidth, int controlWidth) override;
  int getDefaultWidth() const override;

  uint32_t getChoiceFlags() const { return flags; }

private:
  std::vector<std::pair<int, std::string>> items;
  int selected = -1;
  std::string text;
  uint32_t flags;
  HeadlessLabelColumn column;
};

class MuEditHeadless : public MuEdit {
public:
  // A password edit is secret in the state dump.
  MuEditHeadless(MuContainer* parent, const char* id, const char* label, int style,
                 uint32_t flags);

  // Stores text as given and selects nothing (the caret at the end).
  void setText(const char* text) override;
  plat::String getText() const override { return plat::String(text.c_str()); }
  void setPlaceholder(const char* text) override { placeholder = text ? text : ""; }
  // Clamped to the text; end -1 is the end.
  void setSelection(int start, int end) override;
  void getSelection(int& start, int& end) const override;
  void setFilter(Filter* filter) override { this->filter = filter; }
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  void setLabelWidths(int labelWidth, int controlWidth) override;
  int getDefaultWidth() const override;

  // Types one character (UTF-8) as a user would: it replaces the selection
  // when the filter accepts the result, notifying code 0; true when taken.
  bool type(const std::string& character);

  const std::string& getPlaceholder() const { return placeholder; }
  Filter* getFilter() const { return filter; }

private:
  std::string text;
  std::string placeholder;
  int selectionStart = 0;
  int selectionEnd = 0;
  Filter* filter = nullptr;
  HeadlessLabelColumn column;
};

class MuFrameHeadless : public MuFrame {
public:
  MuFrameHeadless(MuContainer* parent, const char* id, const char* label, int style);

  // Lays out the new child.
  void addChild(MuElement* element) override;
  // (0, one line) for a titled frame with a label, else (0, 0).
  Point getChildOrigin() const override;
  // The child at the margins, filling the rest.
  void layoutChildren() override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
};

// Types text character by character into edit through its filter, as a
// user would; answers how many characters were taken. Nothing is typed
// into an edit that is not shown, disabled or locked.
int headlessType(MuEdit* edit, const std::string& text);

}  // namespace mui
