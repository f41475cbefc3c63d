// The small Cocoa chores the element back-ends share: texts and key
// equivalents of controls, scroll-view geometry, points on the screen,
// focus tests, natural control sizes, image drawing, key characters of
// events, mouse events for another window, file icons, the Dock badge and
// status-bar items. Objective-C++ only; main thread.
#pragma once

#import <AppKit/AppKit.h>

#include <cstdint>

namespace ui {

// Texts of controls.
// An NSTextView shows text (null: empty) in the system font, caret at the
// start; another control takes it through the first of setTitle:,
// setStringValue:, setLabel: it answers; others ignore it.
void setText(id control, const char* text);
// An NSTextView's storage takes s (caret at the start); a control with
// setAttributedTitle: takes s; another gets s's plain text as by setText.
void setAttributedText(id control, NSAttributedString* s);

// Key equivalents from "&" markers.
// The lower-cased character after the first single '&' of label, which
// loses its markers in place ("Save &As" becomes "Save As", gives 'a'); 0
// when there is none.
uint32_t getMnemonic(char* label);
// getMnemonic of label; with enable and a character, it becomes the key
// equivalent of item (an NSMenuItem or NSButton). Returns the character.
uint32_t setMnemonicKey(id item, char* label, bool enable);

// Scroll views.
// The content size of a scroll view of frame size with the given scrollers,
// in the view's border type and scroller style.
NSSize scrollContentSize(NSScrollView* view, bool hasHorizontal, bool hasVertical, NSSize frameSize);
// The inverse: the frame size for a content size.
NSSize scrollFrameSize(NSScrollView* view, bool hasHorizontal, bool hasVertical, NSSize contentSize);
// No rubber-band scrolling past the edges, where the view has it.
void disableElasticScrolling(NSScrollView* view);

// Screen coordinates (Cocoa's, origin bottom left) of a point or rect in view.
NSPoint viewPointToScreen(NSView* view, NSPoint point);
NSRect viewRectToScreen(NSView* view, NSRect rect);

// Focus.
// Whether view (nil: false) is its window's first responder; a text field
// also while its field editor is.
bool isFocused(NSView* view);
// Ends the field editing in window, so that the field takes the text.
void endFieldEditing(NSWindow* window);

// Natural sizes.
// The fitted frame size of a new editable text field.
NSSize defaultTextFieldSize();
// sizeToFit's new frame size of view; with measureOnly the old frame size
// is put back.
NSSize sizeToFit(NSView* view, bool measureOnly);
// The fitted frame size of a new button of type and bezel style, no title.
NSSize defaultButtonSize(NSButtonType type, NSBezelStyle bezel);
// A new autoreleased borderless button the size of image, pushed in when
// pressed, with alternate image and tooltip (null: none).
NSButton* makeImageButton(NSImage* image, NSImage* alternateImage, const char* tooltip);

// Drawing into the current focus.
// The whole image into rect, source-over at fraction, upright in flipped views.
void drawImageInRect(NSImage* image, NSRect rect, CGFloat fraction);
// The same at its own size with its origin at point.
void drawImageAt(NSImage* image, NSPoint point, CGFloat fraction);
// A rounded rectangle filled with colour, both radii radius.
void fillRoundedRect(NSColor* colour, NSRect rect, CGFloat radius);
// The same for the corners (x1, y1) and (x2, y2).
void fillRoundedRect(NSColor* colour, int x1, int y1, int x2, int y2, CGFloat radius);

// Events.
// The event's one UTF-16 character, or 0 when it has none or several, or
// one that is a surrogate (0xD800-0xDFFF), a non-character (0xFDD0-0xFDEF,
// 0xFFFE, 0xFFFF).
uint32_t getKeyChar(NSEvent* event);
// Whether the event's screen location lies in a visible child window of
// parent that is a kind of cls.
bool isOverChildWindow(NSEvent* event, NSWindow* parent, Class cls);
// The mouse event as if it happened in window (its location converted).
NSEvent* retargetMouseEvent(NSEvent* event, NSWindow* window);

// The system.
// The icon of the file at path, else of its extension.
NSImage* iconForFile(NSString* path);
// Whether Tab reaches every control.
bool isFullKeyboardAccess();
// The Dock tile's badge (nothing where there is no Dock).
void setDockBadge(const char* text);
// A new square status item with menu; the caller hands it to
// removeStatusItem.
NSStatusItem* createStatusItem(NSMenu* menu);
void setStatusItemImage(NSStatusItem* item, NSImage* image);
// Removes item from the status bar and releases it.
void removeStatusItem(NSStatusItem* item);

}  // namespace ui
