#include "tqcore/uilibs/ui/mac/MsgBox.h"

#import <AppKit/NSAlert.h>
#import <AppKit/NSApplication.h>
#import <AppKit/NSImage.h>
#import <AppKit/NSWindow.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "gnustep/AppKitCompat.h"
#include "gnustep/AppStartup.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/uilibs/ui/UiStrings.h"
#include "tqcore/uilibs/ui/mac/NamedNSImage.h"

namespace ui {

namespace {

const char* badgeName(uint32_t flags) {
  switch (flags & 0xF0) {
    case MsgBoxError: return "statusError";
    case MsgBoxQuestion: return "statusQuestion";
    case MsgBoxWarning: return "statusWarning";
    case MsgBoxInfo: return "statusInfo";
    default: return nullptr;
  }
}

// The application's icon at 48 points with the badge (8 mm square) on its
// lower right.
NSImage* badgedIcon(const char* badge) {
  NSImage* icon = [[[NSImage alloc] initWithSize:NSMakeSize(64, 64)] autorelease];
  [icon lockFocus];
  [[NSApp applicationIconImage] drawInRect:NSMakeRect(0, 16, 48, 48)
                                  fromRect:NSZeroRect
                                 operation:NSCompositingOperationSourceOver
                                  fraction:1.0
                            respectFlipped:YES
                                     hints:nil];
  int64_t product = 64 * int64_t(plat::ppmm.getValue());
  int side = int((product + (product < 0 ? -4 : 4)) / 8);
  NamedNSImagePtr image = getNamedImage(badge, packImageSize(uint32_t(side), uint32_t(side)));
  if (NSImage* badgeImage = image->image.get()) {
    NSSize size = [badgeImage size];
    [badgeImage drawInRect:NSMakeRect(32, 0, size.width, size.height)
                  fromRect:NSZeroRect
                 operation:NSCompositingOperationSourceOver
                  fraction:1.0
            respectFlipped:YES
                     hints:nil];
  }
  [icon unlockFocus];
  return icon;
}

}  // namespace

bool msgBox(NSWindow* parent, const char* text, uint32_t flags, const char* title) {
  os::AutoreleasePool pool;
  addBuiltInUiStrings();
  std::string heading = os::AppInfo::getDisplayNameWithMark(true);
  if (title) {
    if (!heading.empty()) heading += " - ";
    heading += title;
  }
  NSAlert* alert = [[[NSAlert alloc] init] autorelease];
  NSString* savedTitle = nil;
  if (parent) {
    savedTitle = [[[parent title] retain] autorelease];
    [parent setTitle:os::nsStringFromUtf8(heading.c_str())];
    [alert setMessageText:os::nsStringFromUtf8(text ? text : "")];
  } else {
    [alert setMessageText:os::nsStringFromUtf8(heading.c_str())];
    [alert setInformativeText:os::nsStringFromUtf8(text ? text : "")];
  }
  if (const char* badge = badgeName(flags)) [alert setIcon:badgedIcon(badge)];

  const char* first = LOC_TR("ui_button_ok");
  const char* second = nullptr;
  switch (flags & 7) {
    case MsgBoxOkCancel: second = LOC_TR("ui_button_cancel"); break;
    case MsgBoxYesNo:
      first = LOC_TR("ui_button_yes");
      second = LOC_TR("ui_button_no");
      break;
    default: break;
  }
  // Swapping needs two buttons: a lone OK stays the first.
  const bool swapped = second && (flags & MsgBoxSecondFirst);
  if (swapped) {
    const char* t = first;
    first = second;
    second = t;
  }
  [alert addButtonWithTitle:os::nsStringFromUtf8(first)];
  if (second) [alert addButtonWithTitle:os::nsStringFromUtf8(second)];
  if (swapped) {
    // Return still means OK or Yes, Escape the other answer.
    NSArray* buttons = [alert buttons];
    [[buttons objectAtIndex:0] setKeyEquivalent:@"\033"];
    [[buttons objectAtIndex:1] setKeyEquivalent:@"\r"];
  }

  // Over a parent too the box runs application-modal: GNUstep's sheet runs
  // a modal loop of its own, and a second one on the parent would never end.
  NSInteger code = [alert runModal];
  if (parent) [parent setTitle:savedTitle ? savedTitle : @""];
  return code == (swapped ? NSAlertSecondButtonReturn : NSAlertFirstButtonReturn);
}

void errorMsgBox(const char* raw) {
  // An error that reached the top may quote an address with its ticket or
  // password: it shows as the log writes it.
  showRedactedErrorMsgBox(io::redactAddressesIn(raw ? raw : "").c_str());
}

void showRedactedErrorMsgBox(const char* text) {
  if (!text) text = "";
  const char* display = getenv("DISPLAY");
  if (!display || !*display) {
    fprintf(stderr, "%s\n", text);
    fflush(stderr);
    return;
  }
  os::AutoreleasePool pool;
  // The box may come before any run of the application (an error on the
  // way to it): launched only then does it take the display's input.
  [NSApplication sharedApplication];
  TqFinishLaunchingOnce();
  [NSApp activateIgnoringOtherApps:YES];
  msgBox(nil, text, MsgBoxError, nullptr);
}

}  // namespace ui
