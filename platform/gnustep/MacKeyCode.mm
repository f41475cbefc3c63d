// The Mac key code of an event, from its character or its X11 keycode.
#include "gnustep/MacKeyCode.h"

#import <Foundation/NSString.h>

#include <stddef.h>

namespace {

const unsigned short kNone = 0xFFFF;

struct Pair {
  unsigned short from;
  unsigned short mac;
};

// Special keys by their character: the control characters GNUstep gives
// Return, keypad Enter, Tab, Backspace and Escape, and AppKit's function-key
// characters (NSUpArrowFunctionKey 0xF700 ...).
const Pair kByCharacter[] = {
    {0x0D, 36},   {0x03, 76},   {0x09, 48},   {0x19, 48},   {0x08, 51},   {0x7F, 51},
    {0x1B, 53},   {0xF700, 126}, {0xF701, 125}, {0xF702, 123}, {0xF703, 124},
    {0xF704, 122}, {0xF705, 120}, {0xF706, 99},  {0xF707, 118}, {0xF708, 96},
    {0xF709, 97},  {0xF70A, 98},  {0xF70B, 100}, {0xF70C, 101}, {0xF70D, 109},
    {0xF70E, 103}, {0xF70F, 111}, {0xF710, 105}, {0xF711, 107}, {0xF712, 113},
    {0xF713, 106}, {0xF714, 64},  {0xF715, 79},  {0xF716, 80},  {0xF717, 90},
    {0xF727, 114}, {0xF728, 117}, {0xF729, 115}, {0xF72B, 119}, {0xF72C, 116},
    {0xF72D, 121}, {0xF739, 71},  {0xF746, 114},
};

// The keypad by X11 keycode, ahead of the characters: with Num Lock off
// its digits give the arrow and page characters, while the Mac's keypad
// keys keep their own codes.
const Pair kKeypad[] = {
    {63, 67}, {79, 89}, {80, 91}, {81, 92}, {82, 78}, {83, 86}, {84, 87}, {85, 88},
    {86, 69}, {87, 83}, {88, 84}, {89, 85}, {90, 82}, {91, 65}, {104, 76}, {106, 75},
    {125, 81},
};

// Every other key by X11 keycode (the evdev keycodes of the X server's
// usual keymap) to the Mac key at the same place. The modifiers follow the
// flags GNUstep gives them: left Alt is Command, right Alt is Alternate
// (Option); the Windows keys are its Help key, which arrives as a key-down
// with the Help character, and have no code of their own here.
const Pair kByKeycode[] = {
    {9, 53},   {10, 18},  {11, 19},  {12, 20},  {13, 21},  {14, 23},  {15, 22},  {16, 26},
    {17, 28},  {18, 25},  {19, 29},  {20, 27},  {21, 24},  {22, 51},  {23, 48},  {24, 12},
    {25, 13},  {26, 14},  {27, 15},  {28, 17},  {29, 16},  {30, 32},  {31, 34},  {32, 31},
    {33, 35},  {34, 33},  {35, 30},  {36, 36},  {37, 59},  {38, 0},   {39, 1},   {40, 2},
    {41, 3},   {42, 5},   {43, 4},   {44, 38},  {45, 40},  {46, 37},  {47, 41},  {48, 39},
    {49, 50},  {50, 56},  {51, 42},  {52, 6},   {53, 7},   {54, 8},   {55, 9},   {56, 11},
    {57, 45},  {58, 46},  {59, 43},  {60, 47},  {61, 44},  {62, 60},  {64, 55},  {65, 49},
    {66, 57},  {67, 122}, {68, 120}, {69, 99},  {70, 118}, {71, 96},  {72, 97},  {73, 98},
    {74, 100}, {75, 101}, {76, 109}, {77, 71},  {94, 10},  {95, 103}, {96, 111}, {105, 62},
    {107, 105}, {108, 61}, {110, 115}, {111, 126}, {112, 116}, {113, 123}, {114, 124},
    {115, 119}, {116, 125}, {117, 121}, {118, 114}, {119, 117}, {121, 74}, {122, 73},
    {123, 72}, {127, 113}, {146, 114}, {191, 105}, {192, 107},
    {193, 113}, {194, 106}, {195, 64}, {196, 79}, {197, 80}, {198, 90},
};

template <size_t N>
unsigned short lookUp(const Pair (&table)[N], unsigned int from) {
  for (const Pair& pair : table)
    if (pair.from == from)
      return pair.mac;
  return kNone;
}

}  // namespace

unsigned short TqMacKeyCodeFor(unsigned short x11KeyCode, unsigned int character) {
  unsigned short code = lookUp(kKeypad, x11KeyCode);
  if (code != kNone)
    return code;
  if (character) {
    code = lookUp(kByCharacter, character);
    if (code != kNone)
      return code;
  }
  return lookUp(kByKeycode, x11KeyCode);
}

unsigned short TqMacKeyCode(NSEvent* event) {
  NSEventType type = [event type];
  if (type != NSKeyDown && type != NSKeyUp && type != NSFlagsChanged)
    return kNone;
  unsigned int character = 0;
  if (type != NSFlagsChanged) {
    // Without modifiers: Shift-Tab is still Tab, Control-A still "a".
    NSString* text = [event charactersIgnoringModifiers];
    if ([text length] == 1)
      character = [text characterAtIndex:0];
  }
  return TqMacKeyCodeFor([event keyCode], character);
}
