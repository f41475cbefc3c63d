#import "NSMenuPopupCompat.h"

#import <AppKit/NSEvent.h>
#import <AppKit/NSMenuView.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSNotification.h>

// Counts the actions menus send while a pop-up tracks.
@interface TqMenuActionWatch : NSObject {
@public
  int actions;
}
- (void)actionSent:(NSNotification*)note;
@end

@implementation TqMenuActionWatch
- (void)actionSent:(NSNotification*)note {
  (void)note;
  actions++;
}
@end

@implementation NSMenu (TqMenuPopupCompat)

- (NSSize)size {
  NSMenuView* rep = [self menuRepresentation];
  if ([rep needsSizing]) [rep sizeToFit];
  return [rep frame].size;
}

- (BOOL)popUpMenuPositioningItem:(NSMenuItem*)item
                      atLocation:(NSPoint)location
                          inView:(NSView*)view {
  NSPoint point = location;
  if (view) {
    point = [view convertPoint:location toView:nil];
    point = [[view window] convertBaseToScreen:point];
  }
  NSMenuView* rep = [self menuRepresentation];
  if ([rep needsSizing]) [rep sizeToFit];
  NSInteger index = item ? [self indexOfItem:item] : -1;
  if (index >= 0) {
    // Raise the menu so that the item's top edge is at the point.
    NSRect r = [rep rectOfItemAtIndex:index];
    point.y += [rep isFlipped] ? NSMinY(r) : NSHeight([rep frame]) - NSMaxY(r);
  }

  TqMenuActionWatch* watch = [[TqMenuActionWatch alloc] init];
  NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
  [centre addObserver:watch
             selector:@selector(actionSent:)
                 name:NSMenuDidSendActionNotification
               object:nil];
  [self displayTransient];
  [[self window] setFrameTopLeftPoint:point];
  NSEvent* press = [NSEvent mouseEventWithType:NSRightMouseDown
                                      location:point
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:0
                                       context:nil
                                   eventNumber:0
                                    clickCount:1
                                      pressure:1];
  [rep mouseDown:press];
  [self closeTransient];
  [centre removeObserver:watch];
  BOOL chosen = watch->actions > 0;
  [watch release];
  return chosen;
}

@end
