// ui::AttrString: the attributed text every Cocoa back-end shows, built from
// UTF-8 text with the system font or the font, colour and underline of a
// plat::Markup::Style, and changed by chained setters that each apply to
// the whole current text:
//   ui::AttrString s("Save", true, 0);
//   s.setBold(0).setAlignment(NSCenterTextAlignment);
// A text of null builds a null string (get() is nil); the setters do
// nothing on it. Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSAttributedString.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSParagraphStyle.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSString.h>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace ui {

class AttrString {
public:
  // The null string.
  AttrString() {}
  // text (UTF-8, bad bytes repaired), with withFont in the system font at
  // size points (0: the system font size). Null text: the null string.
  AttrString(const char* text, bool withFont, float size);
  // The same for the bytes from text up to end.
  AttrString(const char* text, const char* end, bool withFont, float size);
  // text in the font of style; unless the style's flag 4 (font only) is
  // set, the colour of the style's colour name (else defaultColour, else
  // "#808080") when either is given, and an underline with flag 2.
  AttrString(const char* text, const plat::Markup::Style& style, const char* defaultColour);
  AttrString(AttrString&&) = default;
  AttrString& operator=(AttrString&&) = default;

  NSMutableAttributedString* get() const { return str_.get(); }
  bool isNull() const { return !str_; }
  // The length in UTF-16 units (0 for the null string).
  NSUInteger length() const { return [str_.get() length]; }
  // Appends other (nothing for a null other); a null string becomes empty first.
  AttrString& append(const AttrString& other);
  AttrString& append(NSAttributedString* other);

  // The system font at size points (0: the system font size).
  AttrString& setFont(float size);
  // The bold system font at size points (0: the system font size).
  AttrString& setBold(float size);
  AttrString& setColour(NSColor* colour);
  AttrString& setUnderline();
  // A link to url in the colour of colourName (else "linkText"),
  // underlined, with the pointing-hand cursor and tooltip as its tooltip.
  AttrString& setLink(const char* url, const char* tooltip, const char* colourName);
  AttrString& addAttribute(NSString* name, id value);
  AttrString& addAttributes(NSDictionary* attributes);
  // First-line and head indent.
  AttrString& setIndent(float points);
  AttrString& setLineSpacing(float points);
  AttrString& setLineBreakMode(NSLineBreakMode mode);
  AttrString& setAlignment(NSTextAlignment alignment);
  // The whole paragraph style.
  AttrString& setParagraphStyle(NSParagraphStyle* style);

  // An autoreleased mutable copy of the paragraph style at index 0, or of
  // the default one when the string is empty or has none.
  NSMutableParagraphStyle* getParagraphStyle() const;
  // The attribute name at index 0; nil for an empty or null string.
  id getAttribute(NSString* name) const;

private:
  RetainPtr<NSMutableAttributedString> str_;
};

}  // namespace ui
