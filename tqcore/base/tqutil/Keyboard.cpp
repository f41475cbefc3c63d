#include "tqcore/base/tqutil/Keyboard.h"

#include <ctype.h>
#include <locale.h>
#include <strings.h>
#include <wctype.h>

#include "CoreFoundation/CFBase.h"
#include "CoreGraphics/CGEvent.h"
#include "tqcore/base/rfb/Keysym.h"

namespace tqutil {

namespace {

const uint32_t ISO_Level3_Shift = 0xFE03;
const uint32_t Mode_switch = 0xFF7E;

// The values of the four modifier-key parameters, in the order of their
// indexes.
const char* const modifierNames[] = {"Alt_L", "Alt_R", "Super_L", "Super_R", "ExtendedChars",
                                     nullptr};

// Built before main, so that the parameters exist for the command line and
// the configuration files.
plat::EnumParameter& registeredLeftOpt = leftOptKeyParam();
plat::EnumParameter& registeredRightOpt = rightOptKeyParam();
plat::EnumParameter& registeredLeftCmd = leftCmdKeyParam();
plat::EnumParameter& registeredRightCmd = rightCmdKeyParam();

struct KeyCodeRow {
  uint16_t keyCode;
  uint16_t keysym;
};

// Searched in this order: the first row of a keysym is its key code.
const KeyCodeRow keyCodeTable[] = {
    {36, 0xFF0D},  {48, 0xFF09},  {51, 0xFF08},  {53, 0xFF1B},  // Return, Tab, BackSpace, Escape
    {56, 0xFFE1},  {57, 0xFFE5},  {59, 0xFFE3},  {60, 0xFFE2},  // Shift_L, Caps_Lock, Control_L, Shift_R
    {62, 0xFFE4},  {64, 0xFFCE},  {71, 0xFF1B},  {76, 0xFF8D},  // Control_R, F17, keypad Clear, KP_Enter
    {79, 0xFFCF},  {80, 0xFFD0},  {96, 0xFFC2},  {97, 0xFFC3},  // F18, F19, F5, F6
    {98, 0xFFC4},  {99, 0xFFC0},  {100, 0xFFC5}, {101, 0xFFC6},  // F7, F3, F8, F9
    {103, 0xFFC8}, {105, 0xFFCA}, {106, 0xFFCD}, {107, 0xFFCB},  // F11, F13, F16, F14
    {109, 0xFFC7}, {111, 0xFFC9}, {113, 0xFFCC}, {114, 0xFF6A},  // F10, F12, F15, Help
    {115, 0xFF50}, {116, 0xFF55}, {117, 0xFFFF}, {118, 0xFFC1},  // Home, Prior, Delete, F4
    {119, 0xFF57}, {120, 0xFFBF}, {121, 0xFF56}, {122, 0xFFBE},  // End, F2, Next, F1
    {123, 0xFF51}, {124, 0xFF53}, {125, 0xFF54}, {126, 0xFF52},  // Left, Right, Down, Up
};

struct SpecialKeyRow {
  uint32_t type;
  uint32_t keysym;
};

const SpecialKeyRow specialKeyTable[] = {
    {0, 0x1008FF13},   // sound up
    {1, 0x1008FF11},   // sound down
    {7, 0x1008FF12},   // mute
    {2, 0x1008FF02},   // brightness up
    {3, 0x1008FF03},   // brightness down
    {5, 0xFF6A},       // help
    {13, 0x1008FF1A},  // launch panel
    {14, 0x1008FF2C},  // eject
    {15, 0x1008FF59},  // video mirror
    {16, 0x1008FF14},  // play
    {17, 0x1008FF17},  // next
    {18, 0x1008FF16},  // previous
    {19, 0x1008FF97},  // fast
    {20, 0x1008FF3E},  // rewind
    {21, 0x1008FF05},  // illumination up
    {22, 0x1008FF06},  // illumination down
    {23, 0x1008FF04},  // illumination toggle
};

// A keysym's place p here gives the menu character 0xF700 + p.
const uint32_t keyEquivalentTable[] = {
    0xFF52, 0xFF54, 0xFF51, 0xFF53,  // Up, Down, Left, Right
    0xFFBE, 0xFFBF, 0xFFC0, 0xFFC1, 0xFFC2, 0xFFC3, 0xFFC4, 0xFFC5, 0xFFC6, 0xFFC7,  // F1-F10
    0xFFC8, 0xFFC9, 0xFFCA, 0xFFCB, 0xFFCC, 0xFFCD, 0xFFCE, 0xFFCF, 0xFFD0, 0xFFD1,  // F11-F20
    0xFFD2, 0xFFD3, 0xFFD4, 0xFFD5, 0xFFD6, 0xFFD7, 0xFFD8, 0xFFD9, 0xFFDA, 0xFFDB,  // F21-F30
    0xFFDC, 0xFFDD, 0xFFDE, 0xFFDF, 0xFFE0,                                          // F31-F35
    0xFF63, 0xFFFF, 0xFF50, 0xFF58, 0xFF57, 0xFF55, 0xFF56,  // Insert, Delete, Home, Begin, End, Prior, Next
    0xFF61, 0xFF14, 0xFF13, 0xFF15, 0xFF6B,  // Print, Scroll_Lock, Pause, Sys_Req, Break
};

struct ModifierFlagRow {
  uint32_t keyCode;
  uint64_t flag;
};

const ModifierFlagRow modifierFlagTable[] = {
    {56, kCGEventFlagMaskShift},     {60, kCGEventFlagMaskShift},
    {58, kCGEventFlagMaskAlternate}, {61, kCGEventFlagMaskAlternate},
    {59, kCGEventFlagMaskControl},   {62, kCGEventFlagMaskControl},
    {55, kCGEventFlagMaskCommand},   {54, kCGEventFlagMaskCommand},
};

bool isKeypadKeyCode(uint32_t keyCode) {
  return keyCode == 65 || keyCode == 67 || keyCode == 69 || keyCode == 75 || keyCode == 78 ||
         keyCode == 81 || (keyCode >= 82 && keyCode <= 89) || keyCode == 91 || keyCode == 92;
}

uint32_t modifierKeysym(const plat::EnumParameter& param, bool rightSide) {
  int index = param.getInt();
  if (index < 0 || index >= param.getNameCount()) return 0;
  return modifierNameToKeysym(modifierNames[index], rightSide);
}

// Made once: "de_DE.UTF-8", else "C.UTF-8" (both apply Unicode's simple case
// mapping); null only when neither is installed.
locale_t caseLocale() {
  static const locale_t locale = [] {
    locale_t made = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(nullptr));
    if (!made) made = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
    return made;
  }();
  return locale;
}

}  // namespace

plat::EnumParameter& leftOptKeyParam() {
  static plat::EnumParameter param("LeftOptKey", plat::DescKey("tqutil_param_leftoptkey"),
                                   "ExtendedChars", modifierNames);
  return param;
}

plat::EnumParameter& rightOptKeyParam() {
  static plat::EnumParameter param("RightOptKey", plat::DescKey("tqutil_param_rightoptkey"),
                                   "ExtendedChars", modifierNames);
  return param;
}

plat::EnumParameter& leftCmdKeyParam() {
  static plat::EnumParameter param("LeftCmdKey", plat::DescKey("tqutil_param_leftcmdkey"),
                                   "Alt_L", modifierNames);
  return param;
}

plat::EnumParameter& rightCmdKeyParam() {
  static plat::EnumParameter param("RightCmdKey", plat::DescKey("tqutil_param_rightcmdkey"),
                                   "Super_L", modifierNames);
  return param;
}

uint32_t modifierNameToKeysym(const char* name, bool rightSide) {
  if (!name) return 0;
  if (strcasecmp(name, "Alt_L") == 0) return 0xFFE9;
  if (strcasecmp(name, "Alt_R") == 0) return 0xFFEA;
  if (strcasecmp(name, "Super_L") == 0) return 0xFFEB;
  if (strcasecmp(name, "Super_R") == 0) return 0xFFEC;
  if (strcasecmp(name, "ExtendedChars") == 0) return rightSide ? Mode_switch : ISO_Level3_Shift;
  return 0;
}

uint32_t macKeyCodeToKeysym(uint32_t keyCode) {
  switch (keyCode) {
    case 58:
      return modifierKeysym(leftOptKeyParam(), false);
    case 61:
      return modifierKeysym(rightOptKeyParam(), true);
    case 55:
      return modifierKeysym(leftCmdKeyParam(), false);
    case 54:
      // "ExtendedChars" here gives ISO_Level3_Shift like the left keys.
      return modifierKeysym(rightCmdKeyParam(), false);
    default:
      break;
  }
  for (const KeyCodeRow& row : keyCodeTable) {
    if (row.keyCode == keyCode) return row.keysym;
  }
  return 0;
}

uint32_t keysymToMacKeyCode(uint32_t keysym) {
  for (const KeyCodeRow& row : keyCodeTable) {
    if (row.keysym == keysym) return row.keyCode;
  }
  return NoMacKey;
}

bool isExtendedCharsKey(uint32_t keyCode) {
  uint32_t keysym = macKeyCodeToKeysym(keyCode);
  return keysym == ISO_Level3_Shift || keysym == Mode_switch;
}

uint32_t nxKeyTypeToKeysym(uint32_t type) {
  for (const SpecialKeyRow& row : specialKeyTable) {
    if (row.type == type) return row.keysym;
  }
  return 0;
}

uint32_t keysymToNxKeyType(uint32_t keysym) {
  for (const SpecialKeyRow& row : specialKeyTable) {
    if (row.keysym == keysym) return row.type;
  }
  return NoMacKey;
}

uint32_t charToKeysym(uint32_t character, uint32_t keyCode) {
  uint32_t keysym = rfb::ucsToKeysym(character);
  if (isKeypadKeyCode(keyCode)) {
    uint32_t alternate = rfb::alternateKeysym(keysym);
    if (alternate) return alternate;
  }
  return keysym;
}

uint32_t keysymToKeyEquivalent(uint32_t keysym) {
  uint32_t c = rfb::keysymToUcs(keysym);
  if (c) return c;
  uint32_t place = 0;
  for (uint32_t entry : keyEquivalentTable) {
    if (entry == keysym) return 0xF700 + place;
    ++place;
  }
  return 0;
}

uint32_t toLowerChar(uint32_t codePoint) {
  if (codePoint < 128) return uint32_t(tolower(int(codePoint)));
  locale_t locale = caseLocale();
  if (!locale) return codePoint;
  return uint32_t(towlower_l(wint_t(codePoint), locale));
}

uint64_t modifierFlagForKeyCode(uint32_t keyCode) {
  for (const ModifierFlagRow& row : modifierFlagTable) {
    if (row.keyCode == keyCode) return row.flag;
  }
  return 0;
}

bool postUnicodeKey(uint16_t unit) {
  const CGKeyCode virtualKey = 112;
  for (bool keyDown : {true, false}) {
    CGEventRef event = CGEventCreateKeyboardEvent(nullptr, virtualKey, keyDown);
    // The real framework answers null when it cannot make the event.
    if (!event) continue;
    UniChar text = unit;
    CGEventKeyboardSetUnicodeString(event, 1, &text);
    CGEventPost(kCGSessionEventTap, event);
    CFRelease(event);
  }
  return true;
}

}  // namespace tqutil
