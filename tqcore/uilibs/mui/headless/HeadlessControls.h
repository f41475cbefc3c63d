// The headless back-ends of buttons, checks, choices, edits and frames. They
// keep the state a screen would show and measure with the headless text
// metrics (HeadlessText.h):
// - a labelled push button prefers max(buttonMinWidth, text + 2 x spacing)
//   by buttonHeight; a link its text; an image button its image plus margins;
// - a check prefers 16 + labelGap + text by max(16, one line);
// - a choice prefers its label column + 160 by 24, an edit its label column
//   + 200 by 24 (multi-line: 4 lines + 8). The label column is the label's
//   width plus labelGap, whatever setLabelWidths gave;
// - a frame prefers its child's size plus margins and, titled with a label,
//   one line above the child;
// - an output view scrolls by whole lines of the text metrics: it keeps
//   the first line in sight, which its text and every new size put where
//   the last line ends the view.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuOutputView.h"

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

  // The state is the model's; nothing here shows it.
  void setLabel(const char* label) override { replaceLabel(label); }
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
};

// The label column of choices, edits and superboxes, as a labelled control
// measures it. The widths given by setLabelWidths place a label on screen
// only; they change neither the preferred nor the default width, so these
// elements keep the element's setLabelWidths, which does nothing.
// The label text's width, 0 without a label: the default width.
int headlessLabelWidth(const MuElement& element);
// headlessLabelWidth plus labelGap, 0 without a label.
int headlessLabelColumn(const MuElement& element);

// Keeps its items as a pop-up list or a combo box keeps them: titles in
// order, each id mapped to its item's index, one selected index.
class MuChoiceHeadless : public MuChoice {
public:
  // Flags: 1 an editable text, 2 completion; 1 or 4 make a combo box,
  // whose text is free, else a pop-up list, whose text is its selected
  // item's title.
  MuChoiceHeadless(MuContainer* parent, const char* id, const char* label, uint32_t flags);

  // An id without an item selects nothing; a combo box's text empties.
  void setSelection(int itemId) override;
  int getSelection() const override;
  int getItemCount() const override { return int(idToIndex.size()); }
  // A combo box's text; a pop-up selects the first item of that title, if
  // any, and keeps its selection otherwise.
  void setText(const char* text) override;
  plat::String getText() const override;
  // Appends an item; an id already used loses its earlier item first.
  void addItem(int itemId, const char* text) override;
  // The items after it move up one index; a removed selection selects
  // nothing.
  void removeItem(int itemId) override;
  void removeAllItems() override;
  // One line "%d:%s\n" per item in order, the text's line breaks escaped.
  plat::String getItemsText() const override;
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  int getDefaultWidth() const override;

  uint32_t getChoiceFlags() const { return flags; }
  bool isComboBox() const { return (flags & 5) != 0; }

private:
  std::vector<std::string> titles;  // in the list's order
  std::map<int, int> idToIndex;
  int selectedIndex = -1;
  std::string comboText;
  uint32_t flags;
};

class MuEditHeadless : public MuEdit {
public:
  // A password edit is secret in the state dump.
  MuEditHeadless(MuContainer* parent, const char* id, const char* label, int style,
                 uint32_t flags);

  // Stores text as given, the caret at its end.
  void setText(const char* text) override;
  plat::String getText() const override { return plat::String(text.c_str()); }
  void setPlaceholder(const char* text) override { placeholder = text ? text : ""; }
  // Takes the focus and selects the whole text, as a field does when its
  // editing starts.
  void setFocus() override;
  // As a field being edited takes it: UTF-8 byte offsets moved forward onto
  // character boundaries, start below 0 the caret at the end, end -1 the
  // end. Nothing happens while the edit has no focus.
  void setSelection(int start, int end) override;
  // (0, 0) while the edit has no focus.
  void getSelection(int& start, int& end) const override;
  void setFilter(Filter* filter) override { this->filter = filter; }
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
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

class MuOutputViewHeadless : public MuOutputView {
public:
  MuOutputViewHeadless(MuContainer* parent, const char* id);

  // The base's, then shows the last line again.
  void setSize(Size size) override;
  // The last line lies within the lines the height holds from the first
  // line in sight.
  bool showsEnd() const override;
  // The first line in sight, from 0.
  int getTopLine() const { return topLine; }

protected:
  void scrollToEnd() override;

private:
  // Whole lines the height holds (at least 1).
  int linesInSight() const;

  int topLine = 0;
};

// Types text character by character into edit through its filter, as a
// user would; answers how many characters were taken. Nothing is typed
// into an edit that is not shown, disabled or locked.
int headlessType(MuEdit* edit, const std::string& text);

}  // namespace mui
