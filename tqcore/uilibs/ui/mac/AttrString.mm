#include "tqcore/uilibs/ui/mac/AttrString.h"

#import <AppKit/NSCursor.h>
#import <AppKit/NSFont.h>
#import <Foundation/NSValue.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/ui/mac/Font.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace ui {

namespace {

// A new string of the UTF-8 bytes s (length < 0: up to the NUL).
NSMutableAttributedString* newString(const char* s, int length) {
  PLAT_ASSERT(s);
  return [[NSMutableAttributedString alloc] initWithString:os::nsStringFromUtf8(s, length)];
}

CGFloat sizeOrSystem(float size) { return size != 0 ? size : systemFontSize(); }

NSRange whole(NSMutableAttributedString* s) { return NSMakeRange(0, [s length]); }

}  // namespace

AttrString::AttrString(const char* text, bool withFont, float size) {
  if (!text) return;
  str_.resetAdopting(newString(text, -1));
  if (withFont) setFont(size);
}

AttrString::AttrString(const char* text, const char* end, bool withFont, float size) {
  if (!text) return;
  str_.resetAdopting(newString(text, static_cast<int>(end - text)));
  if (withFont) setFont(size);
}

AttrString::AttrString(const char* text, const plat::Markup::Style& style, const char* defaultColour) {
  if (!text) return;
  str_.resetAdopting(newString(text, -1));
  addAttribute(NSFontAttributeName, getFont(style));
  if (style.flags & plat::Markup::Style::Link) return;  // the font only
  if (!style.colour.isNull() || defaultColour) {
    NSColor* colour = getNSColor(style.colour.get(), defaultColour ? defaultColour : "#808080");
    if (colour) setColour(colour);
  }
  if (style.flags & plat::Markup::Style::Underline) setUnderline();
}

AttrString& AttrString::append(const AttrString& other) { return append(other.get()); }

AttrString& AttrString::append(NSAttributedString* other) {
  if (!other) return *this;
  if (!str_) str_.resetAdopting([[NSMutableAttributedString alloc] init]);
  [str_.get() appendAttributedString:other];
  return *this;
}

AttrString& AttrString::setFont(float size) {
  return addAttribute(NSFontAttributeName, [NSFont systemFontOfSize:sizeOrSystem(size)]);
}

AttrString& AttrString::setBold(float size) {
  return addAttribute(NSFontAttributeName, [NSFont boldSystemFontOfSize:sizeOrSystem(size)]);
}

AttrString& AttrString::setColour(NSColor* colour) {
  return addAttribute(NSForegroundColorAttributeName, colour);
}

AttrString& AttrString::setUnderline() {
  return addAttribute(NSUnderlineStyleAttributeName, [NSNumber numberWithInt:1]);
}

AttrString& AttrString::setLink(const char* url, const char* tooltip, const char* colourName) {
  if (!str_) return *this;
  NSMutableDictionary* attributes = [NSMutableDictionary dictionary];
  if (url) [attributes setObject:os::nsStringFromUtf8(url) forKey:NSLinkAttributeName];
  NSColor* colour = getNSColor(colourName, "linkText");
  if (colour) [attributes setObject:colour forKey:NSForegroundColorAttributeName];
  [attributes setObject:[NSNumber numberWithInt:1] forKey:NSUnderlineStyleAttributeName];
  [attributes setObject:[NSCursor pointingHandCursor] forKey:NSCursorAttributeName];
  if (tooltip) [attributes setObject:os::nsStringFromUtf8(tooltip) forKey:NSToolTipAttributeName];
  return addAttributes(attributes);
}

AttrString& AttrString::addAttribute(NSString* name, id value) {
  if (str_ && value) [str_.get() addAttribute:name value:value range:whole(str_.get())];
  return *this;
}

AttrString& AttrString::addAttributes(NSDictionary* attributes) {
  if (str_ && attributes) [str_.get() addAttributes:attributes range:whole(str_.get())];
  return *this;
}

AttrString& AttrString::setIndent(float points) {
  NSMutableParagraphStyle* style = getParagraphStyle();
  [style setFirstLineHeadIndent:points];
  [style setHeadIndent:points];
  return setParagraphStyle(style);
}

AttrString& AttrString::setLineSpacing(float points) {
  NSMutableParagraphStyle* style = getParagraphStyle();
  [style setLineSpacing:points];
  return setParagraphStyle(style);
}

AttrString& AttrString::setLineBreakMode(NSLineBreakMode mode) {
  NSMutableParagraphStyle* style = getParagraphStyle();
  [style setLineBreakMode:mode];
  return setParagraphStyle(style);
}

AttrString& AttrString::setAlignment(NSTextAlignment alignment) {
  NSMutableParagraphStyle* style = getParagraphStyle();
  [style setAlignment:alignment];
  return setParagraphStyle(style);
}

AttrString& AttrString::setParagraphStyle(NSParagraphStyle* style) {
  return addAttribute(NSParagraphStyleAttributeName, style);
}

NSMutableParagraphStyle* AttrString::getParagraphStyle() const {
  NSParagraphStyle* style = getAttribute(NSParagraphStyleAttributeName);
  if (!style) style = [NSParagraphStyle defaultParagraphStyle];
  return [[style mutableCopy] autorelease];
}

id AttrString::getAttribute(NSString* name) const {
  if (length() == 0) return nil;
  return [str_.get() attribute:name atIndex:0 effectiveRange:NULL];
}

}  // namespace ui
