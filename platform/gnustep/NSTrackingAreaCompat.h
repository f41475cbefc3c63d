// Tracking areas on views, which GNUstep's NSView lacks (it has
// NSTrackingArea objects but no addTrackingArea:): each area becomes one of
// GNUstep's tracking rectangles, whose entered and exited events go to the
// area's owner; an area in the visible rectangle follows the view's bounds,
// and mouse moves inside an area with NSTrackingMouseMoved come from the
// window's mouse-moved events.
#pragma once

#import <AppKit/NSTrackingArea.h>
#import <AppKit/NSView.h>

@class NSArray;

@interface NSView (TqTrackingAreaCompat)
// Adds the area (retained by the view until removed or the view goes);
// adding an area the view already has changes nothing. Every area is
// active always: the other activation options are accepted and not told
// apart. GNUstep's NSTrackingArea keeps no userInfo: events carry none.
- (void)addTrackingArea:(NSTrackingArea*)area;
// Removes the area; an area the view does not have changes nothing.
- (void)removeTrackingArea:(NSTrackingArea*)area;
// The view's areas in the order added.
- (NSArray*)trackingAreas;
@end
