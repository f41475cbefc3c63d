#import "NSTrackingAreaCompat.h"

#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSMapTable.h>
#import <Foundation/NSNotification.h>
#import <GNUstepGUI/GSTrackingRect.h>

#include <objc/runtime.h>

// One area on one view: the owner of the view's tracking rectangle, which
// hands the rectangle's events on to the area's owner.
@interface TqTrackingAreaLink : NSObject {
@public
  NSView* view;  // not retained: the link lives no longer than its view
  NSTrackingArea* area;
  NSTrackingRectTag tag;
}
@end

@interface NSView (TqTrackingAreaCompatPrivate)
- (void)tqResetTrackingRect:(NSTrackingRectTag)tag to:(NSRect)rect;
@end

// View → NSMutableArray of its links. Keys are not retained; a view's entry
// goes with the view (see tqViewDealloc).
static NSMapTable* tqLinksByView = nil;

static NSMutableArray* linksOf(NSView* view, BOOL create) {
  if (!tqLinksByView) {
    if (!create)
      return nil;
    tqLinksByView =
        NSCreateMapTable(NSNonOwnedPointerMapKeyCallBacks, NSObjectMapValueCallBacks, 8);
  }
  NSMutableArray* links = (NSMutableArray*)NSMapGet(tqLinksByView, view);
  if (!links && create) {
    links = [NSMutableArray array];
    NSMapInsert(tqLinksByView, view, links);
  }
  return links;
}

static NSRect areaRect(NSView* view, NSTrackingArea* area) {
  return ([area options] & NSTrackingInVisibleRect) ? [view bounds] : [area rect];
}

@implementation TqTrackingAreaLink

- (void)dealloc {
  [[NSNotificationCenter defaultCenter] removeObserver:self];
  [area release];
  [super dealloc];
}

- (void)mouseEntered:(NSEvent*)event {
  id owner = [area owner];
  if (([area options] & NSTrackingMouseEnteredAndExited) &&
      [owner respondsToSelector:@selector(mouseEntered:)])
    [owner mouseEntered:event];
}

- (void)mouseExited:(NSEvent*)event {
  id owner = [area owner];
  if (([area options] & NSTrackingMouseEnteredAndExited) &&
      [owner respondsToSelector:@selector(mouseExited:)])
    [owner mouseExited:event];
}

// The view's frame or bounds changed: the rectangle of an area in the
// visible rectangle becomes the new bounds, keeping whether the pointer
// counts as inside.
- (void)viewGeometryChanged:(NSNotification*)note {
  (void)note;
  [view tqResetTrackingRect:tag to:[view bounds]];
}

// A mouse move in the view's window: the owner hears of it when the area
// asks for moves and the pointer is inside it.
- (void)mouseMovedInWindow:(NSEvent*)event {
  NSTrackingAreaOptions options = [area options];
  if (!(options & NSTrackingMouseMoved))
    return;
  if ([event type] != NSMouseMoved && !(options & NSTrackingEnabledDuringMouseDrag))
    return;
  NSPoint p = [view convertPoint:[event locationInWindow] fromView:nil];
  id owner = [area owner];
  if (NSMouseInRect(p, areaRect(view, area), [view isFlipped]) &&
      [owner respondsToSelector:@selector(mouseMoved:)])
    [owner mouseMoved:event];
}

@end

@implementation NSView (TqTrackingAreaCompatPrivate)
- (void)tqResetTrackingRect:(NSTrackingRectTag)tag to:(NSRect)rect {
  NSUInteger n = [_tracking_rects count];
  for (NSUInteger i = 0; i < n; i++) {
    GSTrackingRect* r = [_tracking_rects objectAtIndex:i];
    if ([r tag] == tag) {
      [r reset:rect inside:[r inside]];
      return;
    }
  }
}
@end

@implementation NSView (TqTrackingAreaCompat)

- (void)addTrackingArea:(NSTrackingArea*)area {
  if (!area)
    return;
  NSMutableArray* links = linksOf(self, YES);
  NSUInteger n = [links count];
  for (NSUInteger i = 0; i < n; i++)
    if (((TqTrackingAreaLink*)[links objectAtIndex:i])->area == area)
      return;
  TqTrackingAreaLink* link = [[TqTrackingAreaLink alloc] init];
  link->view = self;
  link->area = [area retain];
  NSTrackingAreaOptions options = [area options];
  link->tag = [self addTrackingRect:areaRect(self, area)
                              owner:link
                           userData:nullptr
                       assumeInside:(options & NSTrackingAssumeInside) != 0];
  if (options & NSTrackingInVisibleRect) {
    NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
    [self setPostsFrameChangedNotifications:YES];
    [self setPostsBoundsChangedNotifications:YES];
    [centre addObserver:link
               selector:@selector(viewGeometryChanged:)
                   name:NSViewFrameDidChangeNotification
                 object:self];
    [centre addObserver:link
               selector:@selector(viewGeometryChanged:)
                   name:NSViewBoundsDidChangeNotification
                 object:self];
  }
  [links addObject:link];
  [link release];
}

- (void)removeTrackingArea:(NSTrackingArea*)area {
  NSMutableArray* links = linksOf(self, NO);
  NSUInteger n = [links count];
  for (NSUInteger i = 0; i < n; i++) {
    TqTrackingAreaLink* link = [links objectAtIndex:i];
    if (link->area == area) {
      [self removeTrackingRect:link->tag];
      [links removeObjectAtIndex:i];
      if ([links count] == 0)
        NSMapRemove(tqLinksByView, self);
      return;
    }
  }
}

- (NSArray*)trackingAreas {
  NSMutableArray* areas = [NSMutableArray array];
  NSMutableArray* links = linksOf(self, NO);
  NSUInteger n = [links count];
  for (NSUInteger i = 0; i < n; i++)
    [areas addObject:((TqTrackingAreaLink*)[links objectAtIndex:i])->area];
  return areas;
}

@end

// NSView's dealloc and NSWindow's sendEvent:, wrapped: a view that goes
// drops its areas; a window's mouse move reaches the owners of the areas
// that ask for moves in that window.
static void (*tqOriginalViewDealloc)(id, SEL) = nullptr;
static void (*tqOriginalWindowSendEvent)(id, SEL, NSEvent*) = nullptr;

static void tqViewDealloc(id self, SEL cmd) {
  if (tqLinksByView && NSMapGet(tqLinksByView, self)) {
    NSMutableArray* links = (NSMutableArray*)NSMapGet(tqLinksByView, self);
    NSUInteger n = [links count];
    for (NSUInteger i = 0; i < n; i++)
      [[NSNotificationCenter defaultCenter] removeObserver:[links objectAtIndex:i]];
    NSMapRemove(tqLinksByView, self);
  }
  tqOriginalViewDealloc(self, cmd);
}

static void tqWindowSendEvent(id self, SEL cmd, NSEvent* event) {
  tqOriginalWindowSendEvent(self, cmd, event);
  NSEventType type = [event type];
  if (!tqLinksByView ||
      (type != NSMouseMoved && type != NSLeftMouseDragged && type != NSRightMouseDragged &&
       type != NSOtherMouseDragged))
    return;
  // The owners may add or remove areas: walk a copy, keeping the links.
  NSMutableArray* targets = [NSMutableArray array];
  NSMapEnumerator e = NSEnumerateMapTable(tqLinksByView);
  void* key;
  void* value;
  while (NSNextMapEnumeratorPair(&e, &key, &value)) {
    if ([(NSView*)key window] == self)
      [targets addObjectsFromArray:(NSArray*)value];
  }
  NSEndMapTableEnumeration(&e);
  NSUInteger n = [targets count];
  for (NSUInteger i = 0; i < n; i++)
    [(TqTrackingAreaLink*)[targets objectAtIndex:i] mouseMovedInWindow:event];
}

@interface TqTrackingAreaInstaller : NSObject
@end

@implementation TqTrackingAreaInstaller
+ (void)load {
  Method dealloc = class_getInstanceMethod(objc_getClass("NSView"), @selector(dealloc));
  Method sendEvent = class_getInstanceMethod(objc_getClass("NSWindow"), @selector(sendEvent:));
  typedef void (*AnyFunction)();
  tqOriginalViewDealloc = (void (*)(id, SEL))(AnyFunction)method_setImplementation(
      dealloc, (IMP)(AnyFunction)tqViewDealloc);
  tqOriginalWindowSendEvent = (void (*)(id, SEL, NSEvent*))(AnyFunction)method_setImplementation(
      sendEvent, (IMP)(AnyFunction)tqWindowSendEvent);
}
@end
