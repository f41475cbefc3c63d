// mui::MuEditMac: the Cocoa edit, an NSTextField (an NSSecureTextField for
// a password) beside its label. Typing is checked as it happens: a
// single-line edit drops tabs and line feeds, and a filter may refuse a
// change, which puts the text from before back. Each accepted change
// notifies code 0. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSTextField.h>

#include <string>

#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/mac/LabelledControl.h"
#include "tqcore/uilibs/ui/mac/NSFormatterCxx.h"
#include "tqcore/uilibs/ui/mac/TextFieldDelegate.h"

namespace mui {

class MuEditMac : public MuEdit, public ui::TextFieldDelegate, public ui::NSFormatterCxx::Callback {
public:
  // style: 0 text, 1 password, 2 multi-line; flags bit 0: borderless.
  MuEditMac(MuContainer* parent, const char* id, const char* label, int style, uint32_t flags);
  ~MuEditMac() override;

  // The muEditFactory creator.
  static MuEdit* create(MuContainer* parent, const char* id, const char* label, int style,
                        uint32_t flags);

  void setText(const char* text) override;
  // The field editor's text while the field is edited, else the field's.
  plat::String getText() const override;
  void setPlaceholder(const char* text) override;
  // UTF-8 byte offsets, moved forward onto character boundaries; start
  // below 0 puts the caret at the end, end -1 is the end. Nothing happens
  // while the field is not being edited.
  void setSelection(int start, int end) override;
  // Byte offsets of the edited selection; (0, 0) when not edited.
  void getSelection(int& start, int& end) const override;
  void setFilter(Filter* filter) override { filter_ = filter; }

  void setFocus() override;
  bool hasFocus() const override;
  int getPreferredWidth(int height) const override;
  // The largest of the label's height, the cell's height for the width less
  // the insets (a bordered field asks for 2 more) and the lower bound.
  int getPreferredHeight(int width) const override;
  void applyStyle() override;
  void setLabelWidths(int labelWidth, int controlWidth) override;
  int getDefaultWidth() const override;
  // Shift-Return in a multi-line edit being edited inserts a line feed and
  // notifies code 0; everything else is not taken.
  bool handleSpecialKey(int key, bool shift) override;
  void enabledChanged() override;

  // The height for n lines of the field's font (at least one), less the
  // insets, or the label's height when that is more.
  int getHeightForLines(int lines) const;
  // The least preferred height (0 at first).
  void setMinHeight(int height) { minHeight_ = height; }

  NSTextField* field() const { return field_; }

  void textChanged(NSControl* control) override;
  plat::String adjustText(const char* proposed, NSControl* control) override;
  bool isPartialStringValid(const char* text, NSControl* control) override;

private:
  NSText* editor() const;
  int topInset() const;
  int bottomInset() const;

  NSTextField* field_;  // kept by the labelled control's view
  LabelledControl labelled_;
  ui::TextFieldDelegateAttachment delegate_;
  ui::NSFormatterCxx formatter_;
  Filter* filter_ = nullptr;
  Point leading_;
  Point trailing_;
  int minHeight_ = 0;
  std::string accepted_;  // the text as last accepted, put back on a refusal
  bool checkingChange_ = false;  // textChanged is judging a change
};

}  // namespace mui
