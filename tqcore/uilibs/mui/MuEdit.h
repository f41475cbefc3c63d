// mui::MuEdit: a text field (plain, password or multi-line). The text and
// the selection live in the back-end's field, which every back-end keeps
// alike; an input filter judges what typing would make of it.
#pragma once

#include <cstdint>

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuEdit : public MuElement {
public:
  enum Style : uint32_t { Text = 0, Password = 1, Multiline = 2 };

  // Judges an edit's text before the back-end takes it.
  class Filter {
  public:
    virtual ~Filter() {}
    // typed: the character of the key press that caused the change; 0 when
    // there is none or it is a control character.
    virtual bool isValid(MuEdit* edit, const char* text, uint32_t typed) = 0;
  };

  // Whole decimal numbers within minimum and maximum, written without
  // leading zeros; also the empty text and, with a negative minimum, "-"
  // alone, so that typing can pass through them.
  class NumericFilter : public Filter {
  public:
    NumericFilter(int32_t minimum, int32_t maximum) : minimum(minimum), maximum(maximum) {}
    // text null counts as empty; typed is not used.
    bool isValid(MuEdit* edit, const char* text, uint32_t typed) override;

    int32_t minimum;
    int32_t maximum;
  };

  MuEdit(MuContainer* parent, const char* id, const char* label, int style, uint32_t flags);

  // The generic create function ("muEditFactory"); adds the edit to parent.
  static MuEdit* create(MuContainer* parent, const char* id, const char* label, int style,
                        uint32_t flags);

  // Stores text as it is: the filter judges typing only.
  virtual void setText(const char* text) = 0;
  virtual plat::String getText() const = 0;
  // Nothing here.
  virtual void setPlaceholder(const char* text);
  // UTF-8 byte offsets of the text being edited, moved forward onto
  // character boundaries; start below 0 puts the caret at the end, end -1
  // is the end. Nothing happens while the edit has no focus.
  virtual void setSelection(int start, int end) = 0;
  // (0, 0) while the edit has no focus; the focus selects the whole text.
  virtual void getSelection(int& start, int& end) const = 0;
  // filter is not owned; null removes it.
  virtual void setFilter(Filter* filter) = 0;

  // setFilter with the process-wide filter of the whole int32 range.
  void setNumeric();

  // "edit".
  const char* getTypeName() const override;
  // The base lines, then "element Edit", "type %s" and "value %s": the text
  // with line breaks escaped, "<hidden>" for a secret edit.
  plat::String getStateText() const override;
  // "settext" with a text on an edit that is shown, neither disabled nor
  // locked: sets it, notifies code 0 and answers 1. Anything else answers 0.
  int performCommand(const char* command, const char* argument) override;

  // A secret edit never shows its text to automation or in dumps; password
  // edits always are, others when marked (a revealed password).
  void setSecret(bool secret) { this->secret = secret; }
  bool isSecret() const { return secret || style == Password; }

  uint32_t getEditStyle() const { return style; }
  uint32_t getEditFlags() const { return editFlags; }

private:
  uint32_t style;
  uint32_t editFlags;
  bool secret = false;
};

}  // namespace mui
