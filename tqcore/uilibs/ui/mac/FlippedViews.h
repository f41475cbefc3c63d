// The bases of the user interface's container views: NSView, NSControl,
// NSTabView and NSBox with their origin at the top-left corner, so that
// element coordinates grow rightwards and downwards. Objective-C++ only.
#pragma once

#import <AppKit/NSBox.h>
#import <AppKit/NSControl.h>
#import <AppKit/NSTabView.h>
#import <AppKit/NSView.h>

@interface NSViewFlipped : NSView
@end

@interface NSControlFlipped : NSControl
@end

@interface NSTabViewFlipped : NSTabView
@end

@interface NSBoxFlipped : NSBox
@end
