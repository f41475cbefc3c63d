// ui::AttrStringMarkup: plat::Markup rich text as one attributed string,
// for the rich-text back-ends: each paragraph with its indents (in
// multiples of its font size) and alignment, each run in its style with
// "contentText" as the default colour, links with their targets and their
// own text as tooltip, and half a line of space between paragraphs. A
// link's spaces are shown as no-break spaces, so that a link is never
// broken across lines: where it does not fit, it moves to the next whole.
//   ui::AttrStringMarkup m("<div>a</div><div>b</div>");  // "a\n\nb"
// Objective-C++ only; main thread (the markup parser is process-wide).
#pragma once

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"

namespace ui {

class AttrStringMarkup : public plat::Markup::Handler {
public:
  // Parses markup (null: none) into the result; invalid markup leaves it
  // empty (the parser logs it).
  explicit AttrStringMarkup(const char* markup);

  // The result: empty, never null.
  const AttrString& result() const { return result_; }
  NSMutableAttributedString* get() const { return result_.get(); }

  void startParagraph(int alignment, double indent, double tailIndent) override;
  void endParagraph(bool isLast) override;
  void addText(const plat::Markup::Style& style, const char* text) override;
  void addLink(const plat::Markup::Style& style, const char* url, const char* text) override;
  void handleEmpty() override {}

private:
  AttrString result_;
  AttrString paragraph_;
  plat::Markup::Style style_;
  float indent_ = 0;
  float tailIndent_ = 0;
  int alignment_ = 0;
};

}  // namespace ui
