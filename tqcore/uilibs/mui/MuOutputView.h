// mui::MuOutputView: a read-only view of many lines of plain text, such as
// a command's output, in a scroll view of its own. Lines are not wrapped;
// the view opens on its last line, where a failed command says why. Its
// preferred size is small and fixed, never the text's, so that a long text
// costs no measuring: its container gives it its room. The text is the
// element's label. The message box shows a command's output in one.
//
//   MuOutputView* view = MuOutputView::create(info, "msg", output.c_str());
//   view->showsEnd()  // true: the last line is in sight
#pragma once

#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuOutputView : public MuElement {
public:
  // No text yet: the generic create function sets it.
  MuOutputView(MuContainer* parent, const char* id);

  // The generic create function ("muOutputViewFactory"): adds the view to
  // parent, then sets text (null: none).
  static MuOutputView* create(MuContainer* parent, const char* id, const char* text);

  // Replaces the text (UTF-8, lines ended by "\n"; a NUL ends it) and
  // shows its last line.
  virtual void setText(const char* text);
  // Whether the last line is in sight; the back-end's answer.
  virtual bool showsEnd() const = 0;

  // scaled(200) by scaled(100), whatever the text.
  int getPreferredWidth(int height) const override;
  int getPreferredHeight(int width) const override;
  // "outputview".
  const char* getTypeName() const override;
  // The base lines (the text as "label"), then "element OutputView",
  // "lines %d" and "end %d" (showsEnd).
  plat::String getStateText() const override;

  // The lines of the text: its line feeds, plus one for a last line
  // without one; 0 for no text.
  int getLineCount() const { return lineCount; }

protected:
  // Shows the text's last line; setText calls it once the text is in.
  virtual void scrollToEnd() = 0;

private:
  int lineCount = 0;
};

extern MuOutputView* (*muOutputViewFactory)(MuContainer* parent, const char* id);

}  // namespace mui
