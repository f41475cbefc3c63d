/*
 * Keeps a read-only text as the element's label, counts its lines on each replacement and has the
 * back-end scroll to its end. Size and state text are fixed here, while display and scrolling
 * belong to the back-end.
 */
#include "tqcore/uilibs/mui/MuOutputView.h"

#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

MuOutputView* (*muOutputViewFactory)(MuContainer*, const char*) = nullptr;

MuOutputView::MuOutputView(MuContainer* parent, const char* id) : MuElement(parent, id, nullptr) {}

MuOutputView* MuOutputView::create(MuContainer* parent, const char* id, const char* text) {
  MuOutputView* view = MUI_FACTORY_CALL(muOutputViewFactory, parent, id);
  parent->addChild(view);
  view->setText(text);
  return view;
}

void MuOutputView::setText(const char* text) {
  replaceLabel(text);
  lineCount = 0;
  if (text && *text) {
    size_t length = strlen(text);
    // Each line feed counts once, and the search covers only the bytes left after p. E.g. "a\nb"
    // counts 1 here, then 1 more below for the unended last line, giving 2, while "a\n" gives 1.
    for (const char* p = text; (p = static_cast<const char*>(memchr(p, '\n', length - size_t(p - text))));
         ++p)
      lineCount++;
    if (text[length - 1] != '\n') lineCount++;
  }
  scrollToEnd();
}

int MuOutputView::getPreferredWidth(int) const { return Mui::scaled(200); }

int MuOutputView::getPreferredHeight(int) const { return Mui::scaled(100); }

const char* MuOutputView::getTypeName() const { return "outputview"; }

plat::String MuOutputView::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.appendf("element OutputView\nlines %d\nend %d\n", lineCount, showsEnd() ? 1 : 0);
  return plat::String(text.str());
}

}  // namespace mui
