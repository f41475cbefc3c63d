#include "tqcore/uilibs/ui/mac/CocoaOps.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/tqutil/Keyboard.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"

namespace ui {

namespace {

// Gives s to the first of setTitle:, setStringValue:, setLabel: that
// control answers.
void setPlainText(id control, NSString* s) {
  if ([control respondsToSelector:@selector(setTitle:)])
    [control setTitle:s];
  else if ([control respondsToSelector:@selector(setStringValue:)])
    [control setStringValue:s];
  else if ([control respondsToSelector:@selector(setLabel:)])
    [control setLabel:s];
}

NSPoint screenLocation(NSEvent* event) {
  NSWindow* window = [event window];
  return window ? [window convertBaseToScreen:[event locationInWindow]] : [event locationInWindow];
}

}  // namespace

void setText(id control, const char* text) {
  if ([control isKindOfClass:[NSTextView class]]) {
    AttrString s(text ? text : "", true, 0);
    setAttributedText(control, s.get());
    return;
  }
  setPlainText(control, os::nsStringFromUtf8(text ? text : ""));
}

void setAttributedText(id control, NSAttributedString* s) {
  if ([control isKindOfClass:[NSTextView class]]) {
    NSTextView* view = control;
    [[view textStorage] setAttributedString:s];
    [view setSelectedRange:NSMakeRange(0, 0)];
  } else if ([control respondsToSelector:@selector(setAttributedTitle:)]) {
    [control setAttributedTitle:s];
  } else {
    setPlainText(control, [s string]);
  }
}

uint32_t getMnemonic(char* label) {
  if (!label) return 0;
  const int32_t c = plat::stripMnemonic(label);
  return c > 0 ? tqutil::toLowerChar(static_cast<uint32_t>(c)) : 0;
}

uint32_t setMnemonicKey(id item, char* label, bool enable) {
  const uint32_t c = getMnemonic(label);
  if (c && enable) {
    unichar unit = static_cast<unichar>(c);
    [item setKeyEquivalent:[NSString stringWithCharacters:&unit length:1]];
  }
  return c;
}

NSSize scrollContentSize(NSScrollView* view, bool hasHorizontal, bool hasVertical, NSSize frameSize) {
  return [NSScrollView contentSizeForFrameSize:frameSize
                       horizontalScrollerClass:hasHorizontal ? [NSScroller class] : Nil
                         verticalScrollerClass:hasVertical ? [NSScroller class] : Nil
                                    borderType:[view borderType]
                                   controlSize:NSControlSizeRegular
                                 scrollerStyle:[view scrollerStyle]];
}

NSSize scrollFrameSize(NSScrollView* view, bool hasHorizontal, bool hasVertical, NSSize contentSize) {
  return [NSScrollView frameSizeForContentSize:contentSize
                       horizontalScrollerClass:hasHorizontal ? [NSScroller class] : Nil
                         verticalScrollerClass:hasVertical ? [NSScroller class] : Nil
                                    borderType:[view borderType]
                                   controlSize:NSControlSizeRegular
                                 scrollerStyle:[view scrollerStyle]];
}

void disableElasticScrolling(NSScrollView* view) {
  if ([view respondsToSelector:@selector(setHorizontalScrollElasticity:)])
    [view setHorizontalScrollElasticity:NSScrollElasticityNone];
  if ([view respondsToSelector:@selector(setVerticalScrollElasticity:)])
    [view setVerticalScrollElasticity:NSScrollElasticityNone];
}

NSPoint viewPointToScreen(NSView* view, NSPoint point) {
  return [[view window] convertBaseToScreen:[view convertPoint:point toView:nil]];
}

NSRect viewRectToScreen(NSView* view, NSRect rect) {
  NSRect inWindow = [view convertRect:rect toView:nil];
  inWindow.origin = [[view window] convertBaseToScreen:inWindow.origin];
  return inWindow;
}

bool isFocused(NSView* view) {
  if (!view) return false;
  id first = [[view window] firstResponder];
  if (first == view) return true;
  return [view isKindOfClass:[NSTextField class]] && [first isKindOfClass:[NSTextView class]] &&
         [first delegate] == static_cast<id>(view);
}

void endFieldEditing(NSWindow* window) {
  id first = [window firstResponder];
  if ([first isKindOfClass:[NSTextView class]] && [first isFieldEditor])
    [window makeFirstResponder:nil];
}

NSSize defaultTextFieldSize() {
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  [field setSelectable:YES];
  [field setEditable:YES];
  [field sizeToFit];
  return [field frame].size;
}

NSSize sizeToFit(NSView* view, bool measureOnly) {
  const NSSize old = [view frame].size;
  [static_cast<id>(view) sizeToFit];
  const NSSize fitted = [view frame].size;
  if (measureOnly) [view setFrameSize:old];
  return fitted;
}

NSSize defaultButtonSize(NSButtonType type, NSBezelStyle bezel) {
  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  [button setBezelStyle:bezel];
  [button setButtonType:type];
  [button setTitle:@""];
  [button sizeToFit];
  return [button frame].size;
}

NSButton* makeImageButton(NSImage* image, NSImage* alternateImage, const char* tooltip) {
  NSSize size = [image size];
  NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, 0, size.width, size.height)] autorelease];
  [[button cell] setHighlightsBy:NSPushInCellMask];
  [button setBordered:NO];
  [button setImage:image];
  [button setAlternateImage:alternateImage];
  if (tooltip) [button setToolTip:os::nsStringFromUtf8(tooltip)];
  return button;
}

void drawImageInRect(NSImage* image, NSRect rect, CGFloat fraction) {
  [image drawInRect:rect
           fromRect:NSZeroRect
          operation:NSCompositingOperationSourceOver
           fraction:fraction
     respectFlipped:YES
              hints:nil];
}

void drawImageAt(NSImage* image, NSPoint point, CGFloat fraction) {
  NSRect rect;
  rect.origin = point;
  rect.size = [image size];
  drawImageInRect(image, rect, fraction);
}

void fillRoundedRect(NSColor* colour, NSRect rect, CGFloat radius) {
  [colour set];
  [[NSBezierPath bezierPathWithRoundedRect:rect xRadius:radius yRadius:radius] fill];
}

void fillRoundedRect(NSColor* colour, int x1, int y1, int x2, int y2, CGFloat radius) {
  fillRoundedRect(colour, NSMakeRect(x1, y1, x2 - x1, y2 - y1), radius);
}

uint32_t getKeyChar(NSEvent* event) {
  NSString* characters = [event characters];
  if ([characters length] != 1) return 0;
  const unichar c = [characters characterAtIndex:0];
  if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF) return 0;
  return c;
}

bool isOverChildWindow(NSEvent* event, NSWindow* parent, Class cls) {
  const NSPoint location = screenLocation(event);
  NSArray* children = [parent childWindows];
  for (NSUInteger i = 0; i < [children count]; ++i) {
    NSWindow* child = [children objectAtIndex:i];
    if ([child isVisible] && [child isKindOfClass:cls] && NSPointInRect(location, [child frame])) return true;
  }
  return false;
}

NSEvent* retargetMouseEvent(NSEvent* event, NSWindow* window) {
  return [NSEvent mouseEventWithType:[event type]
                            location:[window convertScreenToBase:screenLocation(event)]
                       modifierFlags:[event modifierFlags]
                           timestamp:[event timestamp]
                        windowNumber:[window windowNumber]
                             context:[event context]
                         eventNumber:[event eventNumber]
                          clickCount:[event clickCount]
                            pressure:[event pressure]];
}

NSImage* iconForFile(NSString* path) {
  NSWorkspace* workspace = [NSWorkspace sharedWorkspace];
  NSImage* icon = [workspace iconForFile:path];
  return icon ? icon : [workspace iconForFileType:[path pathExtension]];
}

bool isFullKeyboardAccess() { return [NSApp isFullKeyboardAccessEnabled]; }

void setDockBadge(const char* text) {
  [[NSApp dockTile] setBadgeLabel:os::nsStringFromUtf8(text)];
}

NSStatusItem* createStatusItem(NSMenu* menu) {
  NSStatusItem* item = [[[NSStatusBar systemStatusBar] statusItemWithLength:NSSquareStatusItemLength] retain];
  [item setMenu:menu];
  return item;
}

void setStatusItemImage(NSStatusItem* item, NSImage* image) { [item setImage:image]; }

void removeStatusItem(NSStatusItem* item) {
  if (!item) return;
  [[NSStatusBar systemStatusBar] removeStatusItem:item];
  [item release];
}

}  // namespace ui
