// Small pieces the wizard's pages share: spacers in design units, the
// centred markup of a page's headline texts, the room a page keeps from
// the window's edges, and a heading wrapped with even lines.
#pragma once

#include <string>

namespace mui {
class MuContainer;
class MuDialog;
class MuLayout;
class MuSpacer;
class MuText;
}  // namespace mui

namespace tqSetup {

// A page's heading: the text element name in a row of its own without a
// name (so that the text's path stays "<page>.<name>"), centred in the
// page's layout; the row holds the text on one line until fit wraps it.
//   Heading heading(layout(), "text", centredText(title, 140, 700));
//   heading.fit(pageWidth - 2 * inset);  // in Page::neededSize
class Heading {
public:
  Heading(mui::MuLayout* layout, const char* name, const std::string& markup);

  // Wraps the text at the narrowest width, at most width, at which it takes
  // no more lines than at width (mui::balancedWidth): its lines come out
  // even, no word alone on the last. When that changes its width the page
  // is laid out at once, as a window that keeps its size lays out nothing.
  void fit(int width);
  mui::MuText* text() const { return text_; }

private:
  mui::MuLayout* layout_;
  mui::MuLayout* row_;
  mui::MuText* text_;
};

// A spacer of width by height design units (scaled with "ppmm") in parent.
mui::MuSpacer* addSpacer(mui::MuContainer* parent, int width, int height);
// "<div style=\"text-align:center\">" with text (plain, encoded) at size and
// weight, then "</div>".
std::string centredText(const char* text, int size, int weight);
// How far a page keeps its texts from its own edges, so that they stand
// margin design units from the window's: the dialog's margin around the
// page gives the rest. Never below 0.
int insetFromWindow(const mui::MuDialog* dialog, int margin);

}  // namespace tqSetup
