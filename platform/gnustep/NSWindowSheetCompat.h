// Document-modal sheets without a nested loop. GNUstep has no
// -[NSWindow beginSheet:completionHandler:], and its NSApplication sheet
// call runs a blocking modal loop of its own; these two calls show and end
// a sheet the way the Mac's window call does, returning at once:
//   TqBeginSheet(parent, sheet);   // sheet over parent, parent's attachedSheet is sheet
//   TqEndSheet(sheet);             // gone again, parent's attachedSheet nil
// While a sheet is attached the parent should take no mouse and key input:
// the window class of the user interface (WindowOC) drops them.
#pragma once

#import <AppKit/NSWindow.h>

#ifdef __cplusplus
extern "C" {
#endif
// Posts NSWindowWillBeginSheetNotification on parent, places sheet centred
// over parent with its top at the top of parent's content, keeps it above
// parent as a child window, shows it as the key window and makes parent's
// attachedSheet answer it. A parent that already has a sheet, or a nil
// window, changes nothing.
void TqBeginSheet(NSWindow* parent, NSWindow* sheet);
// Detaches the sheet that TqBeginSheet attached and hides it, then posts
// NSWindowDidEndSheetNotification on the parent. Nothing for a window that
// is no attached sheet.
void TqEndSheet(NSWindow* sheet);
// The window sheet is attached to, nil when none.
NSWindow* TqSheetParent(NSWindow* sheet);
#ifdef __cplusplus
}
#endif
