#import "RadioImageCompat.h"

#import <AppKit/NSBezierPath.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSImage.h>
#import <Foundation/NSString.h>

static const CGFloat kSide = 16;

// The Mac's control accent blue and the ring of an unselected radio button.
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

// Owned by the caller.
static NSImage* radioImage(BOOL on) {
  NSImage* image = [[NSImage alloc] initWithSize:NSMakeSize(kSide, kSide)];
  [image lockFocus];
  if (on) {
    [accentColour() set];
    [disc(1) fill];
    [[NSColor whiteColor] set];
    [disc(5.5) fill];
  } else {
    [[NSColor whiteColor] set];
    [disc(1.5) fill];
    NSBezierPath* ring = disc(1.5);
    [ring setLineWidth:1];
    [ringColour() set];
    [ring stroke];
  }
  [image unlockFocus];
  return image;
}

// GNUstep looks the AppKit name up under its own ("GSRadio" for
// "NSRadioButton" in 0.29): ours takes the name its image answers, which
// that image gives up first, as setName: refuses a name in use.
static void installNamed(NSString* name, BOOL on) {
  NSImage* image = radioImage(on);
  NSImage* theirs = [NSImage imageNamed:name];
  NSString* taken = theirs && [theirs name] ? [[[theirs name] copy] autorelease] : name;
  [theirs setName:nil];
  [image setName:taken];
  [image release];  // the name keeps it
}

void TqInstallRadioImages(void) {
  static BOOL installed = NO;
  if (installed)
    return;
  installed = YES;
  installNamed(@"NSRadioButton", NO);
  installNamed(@"NSHighlightedRadioButton", YES);
}
