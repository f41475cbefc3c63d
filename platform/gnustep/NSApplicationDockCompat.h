// NSApplication's activation policy and dock tile, which GNUstep's
// NSApplication lacks.
#pragma once

#import <AppKit/NSApplication.h>
#import <AppKit/NSDockTile.h>
#import <AppKit/NSRunningApplication.h>

@interface NSApplication (TqActivationPolicy)
// Stored only: an X11 application has no Dock and no menu-bar ownership to
// switch. Answers YES for the three policies (regular 0, accessory 1,
// prohibited 2) and NO, storing nothing, for any other value.
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy;
// The policy last set; regular (0) until then.
- (NSApplicationActivationPolicy)activationPolicy;
@end

@interface NSApplication (TqDockTile)
// The application's one dock tile (GNUstep's NSDockTile, owned by the
// application), made on first use: its badge label is kept and shown
// nowhere.
- (NSDockTile*)dockTile;
@end
