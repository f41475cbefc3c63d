// The Mac's virtual key code of a key event. GNUstep's keyCode is the X11
// keycode (Escape 9, space 65, Return 36); the Cocoa code reads the Mac's
// (Escape 53, space 49, Return 36) through this function wherever it would
// read keyCode.
#pragma once

#import <AppKit/NSEvent.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the Mac's keyCode gives for the key of a key-down, key-up or
// flags-changed event: the keypad's keys by their X11 keycode; other
// special keys (Return, Tab, Escape, Backspace, the arrows, F1 to F20,
// Home, End, the page keys, forward Delete, Help) by their character;
// every other key by its X11 keycode, read as the key at the same place
// on a US keyboard ("a" 0, space 49, left Shift 56). A key none of these
// knows, or an event of another type, gives 0xFFFF (no Mac key has it).
//   TqMacKeyCode(event) for Escape gives 53, whatever the X server's keycode
unsigned short TqMacKeyCode(NSEvent* event);

// The same from the parts: the X11 keycode and the event's first character
// (0 for none).
unsigned short TqMacKeyCodeFor(unsigned short x11KeyCode, unsigned int character);

#ifdef __cplusplus
}
#endif
