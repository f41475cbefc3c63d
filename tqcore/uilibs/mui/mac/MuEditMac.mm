#include "tqcore/uilibs/mui/mac/MuEditMac.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

namespace {

NSTextField* makeField(int style) {
  Class cls = style == MuEdit::Password ? [NSSecureTextField class] : [NSTextField class];
  return [[[cls alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
}

std::string utf8Of(NSString* s) {
  const char* text = os::utf8FromNsString(s);
  return text ? text : "";
}

// UTF-16 length of the first bytes of text.
NSUInteger unitsOf(const char* text, int bytes) {
  if (bytes <= 0)
    return 0;
  return [os::nsStringFromUtf8(text, bytes) length];
}

// The character typed by the event being handled: the key of a key down,
// when it is printable; else 0.
uint32_t typedCharacter() {
  NSEvent* event = [NSApp currentEvent];
  if (!event || [event type] != NSEventTypeKeyDown)
    return 0;
  NSString* chars = [event characters];
  if ([chars length] == 0)
    return 0;
  uint32_t c = [chars characterAtIndex:0];
  if ([chars length] > 1 && c >= 0xd800 && c < 0xdc00) {
    uint32_t low = [chars characterAtIndex:1];
    if (low >= 0xdc00 && low < 0xe000)
      c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
  }
  return c >= 32 && c != 127 ? c : 0;
}

}  // namespace

MuEditMac::MuEditMac(MuContainer* parent, const char* id, const char* label, int style,
                     uint32_t flags)
    : MuEdit(parent, id, label, style, flags),
      field_(makeField(style)),
      labelled_(label, field_),
      delegate_(this, field_),
      formatter_(this, field_) {
  [field_ setSelectable:YES];
  [field_ setEditable:YES];
  if (flags & 1) {
    [field_ setBordered:NO];
  } else {
    leading_ = Point{0, -1};
    trailing_ = Point{0, -1};
  }
  NSCell* cell = [field_ cell];
  if (style == Multiline)
    [cell setFocusRingType:NSFocusRingTypeNone];
  else
    [cell setLineBreakMode:NSLineBreakByTruncatingTail];
  if (style == Password)
    [static_cast<NSTextFieldCell*>(cell) setAllowedInputSourceLocales:nil];
  MuCommonMac* common = new MuCommonMac(this, labelled_.view(), {}, {});
  setCommon(std::unique_ptr<MuCommon>(common));
  labelled_.setInsets(common, leading_, trailing_);
}

MuEditMac::~MuEditMac() {}

MuEdit* MuEditMac::create(MuContainer* parent, const char* id, const char* label, int style,
                          uint32_t flags) {
  return new MuEditMac(parent, id, label, style, flags);
}

NSText* MuEditMac::editor() const {
  return [field_ currentEditor];
}

int MuEditMac::topInset() const {
  return leading_.y;
}

int MuEditMac::bottomInset() const {
  return trailing_.y;
}

void MuEditMac::setText(const char* text) {
  NSString* s = os::nsStringFromUtf8(text ? text : "");
  [field_ setStringValue:s];
  if (NSText* e = editor())
    [e setString:s];
  accepted_ = text ? text : "";
}

plat::String MuEditMac::getText() const {
  NSText* e = editor();
  if (e)
    return plat::String(utf8Of([e string]).c_str());
  return plat::String(utf8Of([field_ stringValue]).c_str());
}

void MuEditMac::setPlaceholder(const char* text) {
  [[field_ cell] setPlaceholderString:os::nsStringFromUtf8(text ? text : "")];
}

void MuEditMac::setSelection(int start, int end) {
  NSText* e = editor();
  if (!e)
    return;
  if (start < 0) {
    [e setSelectedRange:NSMakeRange([[e string] length], 0)];
    return;
  }
  std::string text = utf8Of([e string]);
  int length = end < 0 ? -1 : std::max(end - start, 0);
  plat::utf8AlignRange(text.c_str(), start, length);
  NSUInteger location = unitsOf(text.c_str(), start);
  NSUInteger units = unitsOf(text.c_str() + start, length);
  [e setSelectedRange:NSMakeRange(location, units)];
}

void MuEditMac::getSelection(int& start, int& end) const {
  start = end = 0;
  NSText* e = editor();
  if (!e)
    return;
  NSRange range = [e selectedRange];
  if (range.location == 0 && range.length == 0)
    return;
  NSString* s = [e string];
  start = static_cast<int>(utf8Of([s substringToIndex:range.location]).size());
  end = start + static_cast<int>(utf8Of([s substringWithRange:range]).size());
}

void MuEditMac::setFocus() {
  if ([field_ acceptsFirstResponder])
    [[field_ window] makeFirstResponder:field_];
}

bool MuEditMac::hasFocus() const {
  return ui::isFocused(field_);
}

int MuEditMac::getPreferredWidth(int) const {
  return labelled_.preferredWidth();
}

int MuEditMac::getPreferredHeight(int width) const {
  NSCell* cell = [field_ cell];
  double allowance = [cell titleRectForBounds:NSZeroRect].size.width;
  NSSize size = [cell cellSizeForBounds:NSMakeRect(0, 0, allowance + width, 2147483647.0)];
  int h = static_cast<int>(size.height);
  return std::max({labelled_.labelHeight(width), h - topInset() - bottomInset(), minHeight_});
}

int MuEditMac::getHeightForLines(int lines) const {
  int line = getCommon() ? static_cast<MuCommonMac*>(getCommon())->getTextMeasurer().lineHeight(
                               [field_ font])
                         : 0;
  int fromLines = line * std::max(lines, 1) - topInset() - bottomInset();
  return std::max(labelled_.labelHeight(INT_MAX / 2), fromLines);
}

void MuEditMac::applyStyle() {
  const plat::Markup::Style& style = getStyle();
  [field_ setBackgroundColor:ui::getNSColor(style.background.str(), "contentBg")];
  id e = editor();
  if ([e isKindOfClass:[NSTextView class]])
    [static_cast<NSTextView*>(e) setDrawsBackground:YES];
}

void MuEditMac::setLabelWidths(int labelWidth, int controlWidth) {
  labelled_.setWidths(labelWidth, controlWidth);
}

int MuEditMac::getDefaultWidth() const {
  return labelled_.labelWidth();
}

bool MuEditMac::handleSpecialKey(int key, bool shift) {
  if (key != KeyReturn || !shift || getEditStyle() != Multiline)
    return false;
  id editorText = editor();
  if (![editorText isKindOfClass:[NSTextView class]])
    return false;
  NSTextView* e = static_cast<NSTextView*>(editorText);
  NSRange range = [e selectedRange];
  [e replaceCharactersInRange:range withString:@"\n"];
  [e setSelectedRange:NSMakeRange(range.location + 1, 0)];
  accepted_ = utf8Of([e string]);
  notifyObservers(this, NotifyChanged);
  return true;
}

void MuEditMac::enabledChanged() {
  labelled_.setEnabled(getFlags() == 0);
}

void MuEditMac::textChanged(NSControl*) {
  // AppKit on GNUstep asks the formatter only when editing ends: the same
  // rule runs here, after each change, against the text accepted before.
  NSText* e = editor();
  NSString* proposed = e ? [e string] : [field_ stringValue];
  NSString* replacement = nil;
  NSString* before = os::nsStringFromUtf8(accepted_.c_str());
  std::string proposedText = utf8Of(proposed);
  checkingChange_ = true;
  BOOL take =
      ui::NSFormatterCxx::checkPartialString(this, field_, proposed, before, &replacement);
  checkingChange_ = false;
  if (take) {
    accepted_ = proposedText;
    notifyObservers(this, NotifyChanged);
    return;
  }
  NSString* shown = replacement ? replacement : before;
  NSUInteger caret = e ? [e selectedRange].location : 0;
  NSUInteger removed = [proposed length] - std::min([proposed length], [shown length]);
  if (e) {
    [e setString:shown];
    caret = std::min(caret >= removed ? caret - removed : 0, [shown length]);
    [e setSelectedRange:NSMakeRange(caret, 0)];
  } else {
    [field_ setStringValue:shown];
  }
  if (replacement) {
    accepted_ = utf8Of(replacement);
    notifyObservers(this, NotifyChanged);
  }
}

plat::String MuEditMac::adjustText(const char* proposed, NSControl*) {
  if (getEditStyle() == Multiline)
    return plat::String();
  plat::String copy(proposed);
  plat::strRemoveChars(copy.get(), "\t\n");
  return copy;
}

bool MuEditMac::isPartialStringValid(const char* text, NSControl*) {
  // GNUstep's own formatter check comes after the change was judged here:
  // the text it asks about was accepted already.
  if (!checkingChange_ && accepted_ == text)
    return true;
  return !filter_ || filter_->isValid(this, text, typedCharacter());
}

}  // namespace mui
