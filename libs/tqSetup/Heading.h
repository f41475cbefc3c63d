// tqSetup::Heading: a page's heading wrapped with even lines, so that no
// word stands alone on its last line in any language. The package choice
// and the sign-in choice make theirs with it and fit it in neededSize.
//   Heading heading(layout(), "text", centredText(title, 140, 700));
//   heading.fit(room.width - 2 * insetFromWindow(dialog, 40));
#pragma once

#include <string>

namespace mui {
class MuLayout;
class MuText;
}  // namespace mui

namespace tqSetup {

// The text element name in a row of its own without a name (so that the
// text's path stays "<page>.<name>"), centred in the page's layout; the
// row holds the text on one line until fit wraps it. A plain value: the
// layout owns the row and the text.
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

}  // namespace tqSetup
