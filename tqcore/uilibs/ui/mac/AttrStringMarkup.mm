#include "tqcore/uilibs/ui/mac/AttrStringMarkup.h"

#import <AppKit/NSFont.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/ui/mac/Font.h"

namespace ui {

namespace {

NSTextAlignment textAlignment(int alignment) {
  switch (alignment) {
    case 1: return NSCenterTextAlignment;
    case 2: return NSRightTextAlignment;
    case 3: return NSJustifiedTextAlignment;
    default: return NSLeftTextAlignment;
  }
}

}  // namespace

AttrStringMarkup::AttrStringMarkup(const char* markup) : result_("", false, 0) {
  if (markup) plat::Markup::ParserHtml::instance().parse(markup, this);
}

void AttrStringMarkup::startParagraph(int alignment, double indent, double tailIndent) {
  alignment_ = alignment;
  indent_ = static_cast<float>(indent);
  tailIndent_ = static_cast<float>(tailIndent);
  paragraph_ = AttrString("", false, 0);
}

void AttrStringMarkup::addText(const plat::Markup::Style& style, const char* text) {
  style_ = style;
  paragraph_.append(AttrString(text, style, "contentText"));
}

void AttrStringMarkup::addLink(const plat::Markup::Style& style, const char* url, const char* text) {
  style_ = style;
  AttrString link(plat::Markup::unbrokenLinkText(text).c_str(), style, "contentText");
  link.setLink(url, text, style.colour.get());
  paragraph_.append(link);
}

void AttrStringMarkup::endParagraph(bool isLast) {
  const float points = static_cast<float>(fontPointSize(style_.size));
  NSMutableParagraphStyle* paragraphStyle = paragraph_.getParagraphStyle();
  [paragraphStyle setFirstLineHeadIndent:indent_ * points];
  [paragraphStyle setHeadIndent:indent_ * points];
  // A positive tail indent would be the line's width from the leading
  // edge; the right padding is kept from the trailing edge instead.
  [paragraphStyle setTailIndent:-tailIndent_ * points];
  [paragraphStyle setAlignment:textAlignment(alignment_)];
  paragraph_.setParagraphStyle(paragraphStyle);
  if (!isLast) {
    paragraph_.append(AttrString("\n", style_, "contentText"));
    paragraph_.append(AttrString("\n", true, points * 0.5f));
  }
  result_.append(paragraph_);
  paragraph_ = AttrString();
}

}  // namespace ui
