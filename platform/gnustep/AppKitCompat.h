// What the Cocoa code needs of AppKit that GNUstep lacks or names
// differently: include it after AppKit in every Objective-C++ file of the
// Cocoa back-end. Each stand-in has its line in README.md.
#pragma once

#import <AppKit/AppKit.h>

#include "gnustep/AppKitAliases.h"
#include "gnustep/AppStartup.h"
#include "gnustep/AppleEventCompat.h"
#include "gnustep/CGDisplay.h"
#include "gnustep/InputSourceCompat.h"
#include "gnustep/MacKeyCode.h"
#include "gnustep/NSApplicationDockCompat.h"
#include "gnustep/NSColorCompat.h"
#include "gnustep/NSDrawingCompat.h"
#include "gnustep/NSKeyboardAccessCompat.h"
#include "gnustep/NSMenuFontCompat.h"
#include "gnustep/NSMenuPopupCompat.h"
#include "gnustep/NSScrollViewCompat.h"
#include "gnustep/NSTextLayoutCompat.h"
#include "gnustep/NSTrackingAreaCompat.h"
#include "gnustep/NSWindowSheetCompat.h"
#include "gnustep/ToggleImageCompat.h"
