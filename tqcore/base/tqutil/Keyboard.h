// The Mac side of key input: Mac virtual key codes and special (media) key
// types to keysyms (rfb/Keysym.h) and back, the four configurable modifier
// keys, menu key-equivalent characters, lower-casing of characters for
// menus, and posting one character as synthesized key input. The Mac
// control layers call macKeyCodeToKeysym; the menu layer
// keysymToKeyEquivalent and toLowerChar.
//
// The modifier keys are the parameters "LeftOptKey" (key code 58),
// "RightOptKey" (61), "LeftCmdKey" (55) and "RightCmdKey" (54), each one of
// "Alt_L", "Alt_R", "Super_L", "Super_R" or "ExtendedChars" (any letter
// case). They are read at every call, so a change applies from the next key.
#pragma once

#include <cstdint>

#include "tqcore/base/plat/ConfigParameter.h"

namespace tqutil {

// Key codes and special-key types without a keysym give 0; keysyms without
// a key code or type give this.
const uint32_t NoMacKey = 0xFFFFFFFF;

// The four modifier-key parameters, registered with the global
// configuration before main. Defaults: "ExtendedChars", "ExtendedChars",
// "Alt_L", "Super_L".
plat::EnumParameter& leftOptKeyParam();
plat::EnumParameter& rightOptKeyParam();
plat::EnumParameter& leftCmdKeyParam();
plat::EnumParameter& rightCmdKeyParam();

// The keysym of a Mac key code, or 0. Codes 54, 55, 58 and 61 follow their
// parameter; "ExtendedChars" gives ISO_Level3_Shift 0xFE03, except on the
// right Option key (61), which gives Mode_switch 0xFF7E. Other codes come
// from the fixed table (Return, Tab, arrows, function keys, left and right
// Shift and Control...). By default 58 gives 0xFE03, 55 Alt_L 0xFFE9.
uint32_t macKeyCodeToKeysym(uint32_t keyCode);

// The first key code of the fixed table with keysym, or NoMacKey
// (keysymToMacKeyCode(0xFF1B) is 53).
uint32_t keysymToMacKeyCode(uint32_t keysym);

// Whether the key code currently gives 0xFE03 or 0xFF7E.
bool isExtendedCharsKey(uint32_t keyCode);

// "Alt_L" 0xFFE9, "Alt_R" 0xFFEA, "Super_L" 0xFFEB, "Super_R" 0xFFEC,
// "ExtendedChars" 0xFF7E for the right side and 0xFE03 for the left (any
// letter case); anything else, null included, 0.
uint32_t modifierNameToKeysym(const char* name, bool rightSide);

// The keysym of a Mac special-key type (sound, brightness, media,
// illumination keys...), or 0.
uint32_t nxKeyTypeToKeysym(uint32_t type);
// The special-key type of a keysym, or NoMacKey.
uint32_t keysymToNxKeyType(uint32_t keysym);

// The keysym of a typed character; on a keypad key code, the keypad form
// of the keysym where it has one ('7' on key code 89 gives KP_7).
uint32_t charToKeysym(uint32_t character, uint32_t keyCode);

// The character a menu shows as the key equivalent of keysym: its own
// character, else 0xF700 + its place among the arrow, function and editing
// keys (F1 gives 0xF704), else 0.
uint32_t keysymToKeyEquivalent(uint32_t keysym);

// The lower-case form of a code point: ASCII through the C library's
// table, others by Unicode's simple case mapping (U+00C4 gives U+00E4,
// U+0410 U+0430) through the "de_DE.UTF-8" locale, or "C.UTF-8" where that
// is not installed. Without either, characters above 127 stay as they are.
uint32_t toLowerChar(uint32_t codePoint);

// The CGEvent modifier flag of a modifier key's code (56 and 60 Shift,
// 58 and 61 Option, 59 and 62 Control, 55 and 54 Command), or 0.
uint64_t modifierFlagForKeyCode(uint32_t keyCode);

// Posts one UTF-16 unit as key input to the session: a key-down and a
// key-up event of virtual key 112 carrying it. Always true.
bool postUnicodeKey(uint16_t unit);

}  // namespace tqutil
