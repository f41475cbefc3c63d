#include "tqcore/uilibs/mui/mac/MuStaticMac.h"

#include <cstring>
#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/Font.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

namespace {
const int kUnboundedHeight = 1000000;
}  // namespace

MuStaticMac::MuStaticMac(MuContainer* parent, const char* id, const char* text, int style)
    : MuStatic(parent, id, text, style), textView(nullptr, style == Selectable, true) {
  setText(text, false, false);
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, textView.view(), {}, {})));
  if (style == Heading || style == Detail) {
    plat::Markup::Style& own = ownStyle();
    if (style == Heading) own.weight = 700;
    own.size = style == Heading ? 140 : 110;
    // The text was shown in the inherited style: show it in its own.
    applyStyle();
  }
}

MuStatic* MuStaticMac::create(MuContainer* parent, const char* id, const char* text, int style) {
  return new MuStaticMac(parent, id, text, style);
}

void MuStaticMac::setText(const char* newText, bool bold, bool textFlag) {
  if (!newText) newText = "";
  if (text.isNull() || strcmp(text.get(), newText) != 0) text.assign(newText);
  MuStatic::setText(text.get(), bold, textFlag);
  showText();
  enabledChanged();
}

void MuStaticMac::showText() {
  const plat::Markup::Style& style = getStyle();
  float points = float(ui::fontPointSize(style.size));
  ui::AttrString s(text.get(), true, points);
  if (style.weight >= 550) s.setBold(points);
  int staticStyle = getStaticStyle();
  if (staticStyle != Heading) s.setLineSpacing(2.0f);
  if (getTextFlag()) s.setLineBreakMode(NSLineBreakByTruncatingTail);
  if (staticStyle == CenteredText)
    s.setAlignment(NSCenterTextAlignment);
  else if (staticStyle == RightText)
    s.setAlignment(NSRightTextAlignment);
  else if (staticStyle == Text || staticStyle == LeftText)
    s.setAlignment(NSLeftTextAlignment);
  ui::setAttributedText(textView.view(), s.get());
}

void MuStaticMac::applyStyle() {
  MuStatic::applyStyle();
  if (text.isNull()) return;
  // A copy: setText compares with the kept text.
  std::string current(text.get());
  setText(current.c_str(), getStyle().weight >= 550, getTextFlag());
}

void MuStaticMac::enabledChanged() {
  NSColor* colour = nil;
  if (getFlags() == 0) {
    const plat::Markup::Style& style = getStyle();
    colour = style.colour.isNull() ? [NSColor controlTextColor]
                                   : ui::getNSColor(style.colour.get(), "#808080");
  } else {
    colour = [NSColor disabledControlTextColor];
  }
  NSTextStorage* storage = textView.textStorage();
  if (colour && [storage length] > 0) {
    [storage addAttribute:NSForegroundColorAttributeName
                    value:colour
                    range:NSMakeRange(0, [storage length])];
  }
}

int MuStaticMac::getPreferredWidth(int height) const {
  // Unconstrained: as high as it likes (a container one point high lays
  // out no line of spaced text here).
  return textView.widthForHeight(height < 0 ? kUnboundedHeight : height);
}

int MuStaticMac::getPreferredHeight(int width) const { return textView.heightForWidth(width); }

}  // namespace mui
