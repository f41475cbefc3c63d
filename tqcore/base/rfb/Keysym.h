// Keysyms, the X11 key values used for keys throughout: conversion to and
// from Unicode, the one canonical keysym of a key, key classes, key names
// and the display text of a key chord. The dialogs compare canonical
// keysyms with Return, Escape and Tab; menus show chords as text; the Mac
// keyboard layer (tqutil/Keyboard.h) converts characters.
//
// Encoding: 0x20-0x7E and 0xA0-0xFF are Latin-1 characters equal to their
// code points; 0x01000000-0x011FFFFF is a Unicode keysym (code point in the
// low 21 bits); anything else is a legacy X11 keysym. Every function here
// may be called from any thread; the first call builds the lookup maps.
#pragma once

#include <cstdint>
#include <set>

#include "tqcore/base/plat/DString.h"

namespace rfb {

// Named keysyms used by the code (rfb::xk::Return); a namespace rather than
// the X11 macro names, which would clash with X11's own header.
namespace xk {
const uint32_t BackSpace = 0xFF08;
const uint32_t Tab = 0xFF09;
const uint32_t Return = 0xFF0D;
const uint32_t Escape = 0xFF1B;
const uint32_t Delete = 0xFFFF;
const uint32_t Shift_L = 0xFFE1;
const uint32_t Shift_R = 0xFFE2;
const uint32_t Control_L = 0xFFE3;
const uint32_t Control_R = 0xFFE4;
const uint32_t Alt_L = 0xFFE9;
const uint32_t Alt_R = 0xFFEA;
}  // namespace xk

// Key chord value: the keysym in bits 0-24 and three modifier bits.
const uint32_t KeyChordKeysymMask = 0x01FFFFFF;
const uint32_t KeyChordShift = 0x02000000;
const uint32_t KeyChordCtrl = 0x04000000;
const uint32_t KeyChordAlt = 0x08000000;

// The keysym of a code point: c itself for printable Latin-1, the legacy
// keysym of the table when there is one, else 0x01000000 | c for
// U+0100-U+10FFFF; 0 for other control characters and values beyond
// Unicode. ucsToKeysym(0x20AC) is 0x20AC; ucsToKeysym(0x1F600) 0x0101F600.
uint32_t ucsToKeysym(uint32_t codePoint);

// The printable character of a keysym (after canonicalKeysym), or 0:
// keypad digits give digits, KP_Enter U+000A, KP_Delete U+007F, a
// right-hand modifier 0.
uint32_t keysymToUcs(uint32_t keysym);

// The one keysym that stands for a key however it was reported: a Unicode
// keysym becomes its legacy form, then a right-hand modifier or keypad key
// becomes its equivalent. 0x01000041 gives 0x41, Alt_R Alt_L, KP_7 0x37,
// 0x0100000D gives 0.
uint32_t canonicalKeysym(uint32_t keysym);

// A Unicode keysym as ucsToKeysym of its code point; any other unchanged.
uint32_t legacyKeysym(uint32_t keysym);

// The other member of the keysym's alias pair (KP_7 for 0x37, 0x37 for
// KP_7), or 0.
uint32_t alternateKeysym(uint32_t keysym);

// Shift, Control, Caps_Lock, Shift_Lock, Meta, Alt, Super, Hyper,
// Mode_switch, Num_Lock and the ISO lock and level-shift keys.
bool isModifierKeysym(uint32_t keysym);
// KP_Space (0xFF80) to KP_Equal (0xFFBD).
bool isKeypadKeysym(uint32_t keysym);
// Lower volume, mute, raise volume (0x1008FF11-0x1008FF13).
bool isVolumeKeysym(uint32_t keysym);

// The keysym a name gives: a text of one UTF-8 character is that character
// (as ucsToKeysym, a bad sequence giving 0); "F1" to "F19" the function
// keys; anything else, null included, 0. "F12" gives 0xFFC9, "F" 0x46,
// "F20" 0.
uint32_t keysymFromName(const char* name);

// The short name of BackSpace, Tab, Return, Escape, Home, the arrows,
// Prior, Next, End, Insert, F1-F12 and Delete ("BkSp", ..., "PgUp",
// "Del"); null for every other keysym, keypad keys included.
const char* keyName(uint32_t keysym);

// The display text of a key chord: "Ctrl+", "Shift+", "Alt+" in that
// order, then the key's name, or its character (a-z upper-cased) as UTF-8,
// or "[Unknown key]"; nothing after the modifiers when the keysym is 0.
// Ctrl with 0x61 gives "Ctrl+A"; 0xFFE3 gives "[Unknown key]". Always valid
// UTF-8.
plat::DString keyChordText(uint32_t chord);

// Whether the set of pressed keysyms holds the left or right key.
bool isCtrlDown(const std::set<uint32_t>& pressed);
bool isShiftDown(const std::set<uint32_t>& pressed);
bool isAltDown(const std::set<uint32_t>& pressed);

}  // namespace rfb
