#include "tqcore/uilibs/mui/mac/MuTextMac.h"

#import <Foundation/NSURL.h>

#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AttrStringMarkup.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

namespace {

const int kUnboundedHeight = 1000000;

// Whether s has a link anywhere. (The Mac's attribute enumeration takes a
// block, which this compiler lacks.)
bool hasLink(NSAttributedString* s) {
  NSUInteger length = [s length];
  NSUInteger i = 0;
  while (i < length) {
    NSRange range;
    id link = [s attribute:NSLinkAttributeName
                    atIndex:i
      longestEffectiveRange:&range
                    inRange:NSMakeRange(i, length - i)];
    if (link) return true;
    if (NSMaxRange(range) <= i) break;
    i = NSMaxRange(range);
  }
  return false;
}

}  // namespace

MuTextMac::MuTextMac(MuContainer* parent, const char* id, const char* text,
                     plat::Markup::LinkCallback* linkHandler, uint32_t flags)
    : MuText(parent, id, linkHandler, flags),
      textView(this, false, true),
      delegate(this, textView.view()) {
  // Links keep the colour and underline the markup gives them.
  [textView.view() setLinkTextAttributes:[NSDictionary dictionary]];
  plat::DString literal;
  if (text) plat::Markup::appendText(literal, text);
  setText(literal.str());
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, textView.view(), {}, {})));
}

MuText* MuTextMac::create(MuContainer* parent, const char* id, const char*,
                          plat::Markup::LinkCallback* linkHandler, uint32_t flags) {
  return new MuTextMac(parent, id, nullptr, linkHandler, flags);
}

void MuTextMac::setText(const char* markup) {
  MuText::setText(markup);
  ui::AttrStringMarkup shown(markup);
  ui::setAttributedText(textView.view(), shown.get());
  [textView.view() setSelectable:(getTextFlags() != 0 || hasLink(shown.get())) ? YES : NO];
}

void MuTextMac::applyStyle() {
  MuText::applyStyle();
  const plat::Markup::Style& style = getStyle();
  if (style.background.isNull()) return;
  NSTextView* view = textView.view();
  [view setDrawsBackground:YES];
  [view setBackgroundColor:ui::getNSColor(style.background.get(), "#808080")];
}

int MuTextMac::getPreferredWidth(int height) const {
  // Unconstrained: as high as it likes (a container one point high lays
  // out no line of spaced text here).
  return textView.widthForHeight(height < 0 ? kUnboundedHeight : height);
}

int MuTextMac::getPreferredHeight(int width) const { return textView.heightForWidth(width); }

bool MuTextMac::clickedOnLink(NSTextView*, id link, NSUInteger) {
  plat::Markup::LinkCallback* handler = getLinkHandler();
  if (!handler) return true;
  NSString* target =
      [link isKindOfClass:[NSURL class]] ? [link absoluteString] : [link description];
  handler->linkClicked([target UTF8String]);
  return true;
}

bool MuTextMac::keepSelection(NSTextView*, NSArray*, NSArray*) { return false; }

bool MuTextMac::acceptsFirstResponder(NSTextView* view) { return [view isSelectable]; }

bool MuTextMac::canBecomeKeyView(NSTextView* view) {
  return [view isSelectable] && ![view isHiddenOrHasHiddenAncestor];
}

bool MuTextMac::keyDown(NSTextView*, NSEvent*) { return false; }

}  // namespace mui
