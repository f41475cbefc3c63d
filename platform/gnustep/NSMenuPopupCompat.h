// The pop-up calls of NSMenu that GNUstep lacks: the menu's size and the
// synchronous pop-up at a point. GNUstep's own context-menu call shows the
// menu at the pointer whatever event it is given, so the pop-up shows the
// menu's transient copy itself, moves it to the point and tracks the mouse
// with a synthesized right-button press there, as a context click would.
#pragma once

#import <AppKit/NSMenu.h>
#import <AppKit/NSMenuItem.h>
#import <AppKit/NSView.h>

@interface NSMenu (TqMenuPopupCompat)
// The size of the menu's representation, sized to its items first.
- (NSSize)size;
// Shows the menu with the top-left corner of item (nil: of the menu) at
// location, in view's coordinates or, with a nil view, in screen
// coordinates, and tracks the mouse until the menu closes. YES when an item
// was chosen.
- (BOOL)popUpMenuPositioningItem:(NSMenuItem*)item
                      atLocation:(NSPoint)location
                          inView:(NSView*)view;
@end
