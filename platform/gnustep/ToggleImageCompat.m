#import "ToggleImageCompat.h"

#import <AppKit/NSBezierPath.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSImage.h>
#import <Foundation/NSString.h>

static const CGFloat kSide = 16;

// The Mac's control accent blue and the outline of an unselected control.
static NSColor* accentColour(void) {
  return [NSColor colorWithCalibratedRed:0.0 green:122 / 255.0 blue:1.0 alpha:1.0];
}

static NSColor* ringColour(void) {
  return [NSColor colorWithCalibratedWhite:0.55 alpha:1.0];
}

static NSBezierPath* disc(CGFloat inset) {
  return [NSBezierPath bezierPathWithOvalInRect:NSMakeRect(inset, inset, kSide - 2 * inset,
                                                           kSide - 2 * inset)];
}

// The box of a check box: 12 points square, two points from the image's
// left edge, with the gap to the title at its right, centred from top to
// bottom. GNUstep's cell draws the image at the button's left edge, where
// the Mac's leaves two points before the box; a check box's button reaches
// two points left of the space its layout gives it, so a box drawn nearer
// the image's edge would stick out of that space, and a layout's view
// clips away whatever does.
static NSBezierPath* box(CGFloat inset) {
  NSRect rect = NSMakeRect(2 + inset, 2 + inset, 12 - 2 * inset, 12 - 2 * inset);
  return [NSBezierPath bezierPathWithRoundedRect:rect xRadius:2.5 yRadius:2.5];
}

// An unchecked control: white inside a thin ring of the ring colour.
static void drawOutline(NSBezierPath* shape) {
  [[NSColor whiteColor] set];
  [shape fill];
  [shape setLineWidth:1];
  [ringColour() set];
  [shape stroke];
}

static void drawRadio(BOOL on) {
  if (on) {
    [accentColour() set];
    [disc(1) fill];
    [[NSColor whiteColor] set];
    [disc(5.5) fill];
  } else {
    drawOutline(disc(1.5));
  }
}

static void drawCheckBox(BOOL on) {
  if (on) {
    [accentColour() set];
    [box(0) fill];
    // The tick; the image's y axis points up.
    NSBezierPath* tick = [NSBezierPath bezierPath];
    [tick moveToPoint:NSMakePoint(5, 8)];
    [tick lineToPoint:NSMakePoint(7.5, 5.5)];
    [tick lineToPoint:NSMakePoint(11.5, 10.5)];
    [tick setLineWidth:1.8];
    [tick setLineCapStyle:NSRoundLineCapStyle];
    [tick setLineJoinStyle:NSRoundLineJoinStyle];
    [[NSColor whiteColor] set];
    [tick stroke];
  } else {
    drawOutline(box(0.5));
  }
}

// Owned by the caller.
static NSImage* toggleImage(BOOL radio, BOOL on) {
  NSImage* image = [[NSImage alloc] initWithSize:NSMakeSize(kSide, kSide)];
  [image lockFocus];
  if (radio)
    drawRadio(on);
  else
    drawCheckBox(on);
  [image unlockFocus];
  return image;
}

// GNUstep looks the AppKit name up under its own ("GSRadio" for
// "NSRadioButton", "GSSwitch" for "NSSwitch" in 0.29): ours takes the name
// its image answers, which that image gives up first, as setName: refuses
// a name in use.
static void installNamed(NSString* name, BOOL radio, BOOL on) {
  NSImage* image = toggleImage(radio, on);
  NSImage* theirs = [NSImage imageNamed:name];
  NSString* taken = theirs && [theirs name] ? [[[theirs name] copy] autorelease] : name;
  [theirs setName:nil];
  [image setName:taken];
  [image release];  // the name keeps it
}

void TqInstallToggleImages(void) {
  static BOOL installed = NO;
  if (installed)
    return;
  installed = YES;
  installNamed(@"NSRadioButton", YES, NO);
  installNamed(@"NSHighlightedRadioButton", YES, YES);
  installNamed(@"NSSwitch", NO, NO);
  installNamed(@"NSHighlightedSwitch", NO, YES);
}
