#import "NSWindowSheetCompat.h"

#import <AppKit/NSApplication.h>
#import <Foundation/NSNotification.h>

// GNUstep's own record of a window's sheet, which its attachedSheet answers
// (an assignment, not retained).
@interface NSWindow (TqSheetRecord)
- (void)setAttachedSheet:(id)sheet;
@end

static void recordSheet(NSWindow* parent, NSWindow* sheet) {
  if ([parent respondsToSelector:@selector(setAttachedSheet:)]) [parent setAttachedSheet:sheet];
}

void TqBeginSheet(NSWindow* parent, NSWindow* sheet) {
  if (parent == nil || sheet == nil || [parent attachedSheet] != nil) return;
  [[NSNotificationCenter defaultCenter] postNotificationName:NSWindowWillBeginSheetNotification
                                                      object:parent];
  NSRect outer = [parent frame];
  NSRect content = [parent contentRectForFrameRect:outer];
  NSRect frame = [sheet frame];
  frame.origin.x = outer.origin.x + (int)((outer.size.width - frame.size.width) / 2);
  frame.origin.y = content.origin.y + content.size.height - frame.size.height;
  [sheet setFrameOrigin:frame.origin];
  recordSheet(parent, sheet);
  [parent addChildWindow:sheet ordered:NSWindowAbove];
  [sheet makeKeyAndOrderFront:nil];
}

NSWindow* TqSheetParent(NSWindow* sheet) {
  NSWindow* parent = [sheet parentWindow];
  return parent != nil && [parent attachedSheet] == sheet ? parent : nil;
}

void TqEndSheet(NSWindow* sheet) {
  NSWindow* parent = TqSheetParent(sheet);
  if (parent == nil) return;
  recordSheet(parent, nil);
  [parent removeChildWindow:sheet];
  [sheet orderOut:nil];
  [[NSNotificationCenter defaultCenter] postNotificationName:NSWindowDidEndSheetNotification
                                                      object:parent];
}
