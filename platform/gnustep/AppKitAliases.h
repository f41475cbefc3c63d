// Modern AppKit names the Cocoa code uses that GNUstep's AppKit lacks, as
// aliases of GNUstep's older names (the values are the Mac's), and named
// constants for the numbers AppKit gives a meaning GNUstep gives another:
// the Cocoa code writes these names, never the raw numbers.
#pragma once

#import <AppKit/NSButtonCell.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSGraphicsContext.h>
#import <AppKit/NSTrackingArea.h>
#import <AppKit/NSWindow.h>

// Event types: the same numbers on both (left mouse down 1 ... other mouse
// down 25).
static const NSEventType NSEventTypeLeftMouseDown = NSLeftMouseDown;
static const NSEventType NSEventTypeLeftMouseUp = NSLeftMouseUp;
static const NSEventType NSEventTypeRightMouseDown = NSRightMouseDown;
static const NSEventType NSEventTypeRightMouseUp = NSRightMouseUp;
static const NSEventType NSEventTypeMouseMoved = NSMouseMoved;
static const NSEventType NSEventTypeLeftMouseDragged = NSLeftMouseDragged;
static const NSEventType NSEventTypeMouseEntered = NSMouseEntered;
static const NSEventType NSEventTypeMouseExited = NSMouseExited;
static const NSEventType NSEventTypeKeyDown = NSKeyDown;
static const NSEventType NSEventTypeKeyUp = NSKeyUp;
static const NSEventType NSEventTypeFlagsChanged = NSFlagsChanged;
static const NSEventType NSEventTypeAppKitDefined = NSAppKitDefined;
static const NSEventType NSEventTypeApplicationDefined = NSApplicationDefined;
static const NSEventType NSEventTypeScrollWheel = NSScrollWheel;
static const NSEventType NSEventTypeOtherMouseDown = NSOtherMouseDown;

// Modifier flags (shift 0x20000, option 0x80000, command 0x100000).
static const NSUInteger NSEventModifierFlagShift = NSShiftKeyMask;
static const NSUInteger NSEventModifierFlagOption = NSAlternateKeyMask;
static const NSUInteger NSEventModifierFlagCommand = NSCommandKeyMask;

// Button types and bezel styles (switch 3, radio 4, momentary change 5,
// momentary push-in 7; rounded 1).
static const NSButtonType NSButtonTypeSwitch = NSSwitchButton;
static const NSButtonType NSButtonTypeRadio = NSRadioButton;
static const NSButtonType NSButtonTypeMomentaryChange = NSMomentaryChangeButton;
static const NSButtonType NSButtonTypeMomentaryPushIn = NSMomentaryPushInButton;
static const NSBezelStyle NSBezelStyleRounded = NSRoundedBezelStyle;


// Window levels the Mac code sets by number. The Mac's floating level is 3
// (GNUstep's submenu level) and its modal-panel level 8 (between GNUstep's
// main-menu and status levels).
static const NSInteger kTqFloatingWindowLevel = NSFloatingWindowLevel;  // the Mac's 3
static const NSInteger kTqModalPanelWindowLevel = NSModalPanelWindowLevel;  // the Mac's 8

// Tracking-area options the Mac code gives by number; GNUstep numbers the
// flags otherwise (its 0x281 would be "entered and exited", "assume
// inside" and "enabled during mouse drag").
// The Mac's 0x281: mouse entered and exited, always active, in the visible
// rectangle.
static const NSTrackingAreaOptions kTqTrackingEnterExitAlwaysVisibleRect =
    NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways | NSTrackingInVisibleRect;
// The Mac's 643 (0x283): the same and mouse moved.
static const NSTrackingAreaOptions kTqTrackingEnterExitMovedAlwaysVisibleRect =
    NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved | NSTrackingActiveAlways |
    NSTrackingInVisibleRect;

// The subtype of the AppKit-defined event (type 13) that says the
// application was deactivated: 2 on the Mac, where GNUstep's subtype 2 is
// "window resized" (GSAppKitWindowResized). GNUstep posts no such event;
// this value is one its back-end never uses (its subtypes run 0 to 17).
static const short kTqAppKitSubtypeApplicationDeactivated = 0x7D02;
