#include "tqcore/base/rfb/Keysym.h"

#include <cstring>
#include <map>
#include <mutex>

#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rfb/KeysymTables.h"

namespace rfb {

const uint32_t keysymAliasTable[][2] = {
    {0xFFE2, 0xFFE1},  // Shift_R
    {0xFFE4, 0xFFE3},  // Control_R
    {0xFFE8, 0xFFE7},  // Meta_R
    {0xFFEA, 0xFFE9},  // Alt_R
    {0xFFEC, 0xFFEB},  // Super_R
    {0xFFEE, 0xFFED},  // Hyper_R
    {0xFF7E, 0xFE03},  // Mode_switch, ISO_Level3_Shift
    {0xFF80, 0x0020},  // KP_Space
    {0xFF89, 0xFF09},  // KP_Tab
    {0xFF8D, 0xFF0D},  // KP_Enter, Return
    {0xFF91, 0xFFBE},  // KP_F1 to KP_F4
    {0xFF92, 0xFFBF},
    {0xFF93, 0xFFC0},
    {0xFF94, 0xFFC1},
    {0xFF95, 0xFF50},  // KP_Home
    {0xFF96, 0xFF51},  // KP_Left
    {0xFF97, 0xFF52},  // KP_Up
    {0xFF98, 0xFF53},  // KP_Right
    {0xFF99, 0xFF54},  // KP_Down
    {0xFF9A, 0xFF55},  // KP_Prior
    {0xFF9B, 0xFF56},  // KP_Next
    {0xFF9C, 0xFF57},  // KP_End
    {0xFF9D, 0xFF58},  // KP_Begin
    {0xFF9E, 0xFF63},  // KP_Insert
    {0xFF9F, 0xFFFF},  // KP_Delete
    {0xFFBD, 0x003D},  // KP_Equal
    {0xFFAA, 0x002A},  // KP_Multiply
    {0xFFAB, 0x002B},  // KP_Add
    {0xFFAC, 0x002C},  // KP_Separator
    {0xFFAD, 0x002D},  // KP_Subtract
    {0xFFAE, 0x002E},  // KP_Decimal
    {0xFFAF, 0x002F},  // KP_Divide
    {0xFFB0, 0x0030},  // KP_0 to KP_9
    {0xFFB1, 0x0031},
    {0xFFB2, 0x0032},
    {0xFFB3, 0x0033},
    {0xFFB4, 0x0034},
    {0xFFB5, 0x0035},
    {0xFFB6, 0x0036},
    {0xFFB7, 0x0037},
    {0xFFB8, 0x0038},
    {0xFFB9, 0x0039},
};

const size_t keysymAliasTableSize = sizeof(keysymAliasTable) / sizeof(keysymAliasTable[0]);

namespace {

struct KeysymMaps {
  std::map<uint32_t, uint32_t> ucsToKeysym;
  std::map<uint32_t, uint32_t> keysymToUcs;
  std::map<uint32_t, uint32_t> keysymToEquivalent;
  std::map<uint32_t, uint32_t> equivalentToKeysym;
};

// Made on first use, so that a static initialiser elsewhere may already
// call the conversions.
KeysymMaps& mapsStorage() {
  static KeysymMaps maps;
  return maps;
}
std::once_flag mapsFilled;

// Builds the maps aside and moves them in only when complete, so that a
// throw (memory exhaustion) leaves them empty and the next call retries.
void fillMaps() {
  KeysymMaps built;
  for (size_t i = 0; i < keysymUcsTableSize; ++i) {
    built.ucsToKeysym[keysymUcsTable[i][1]] = keysymUcsTable[i][0];
    built.keysymToUcs[keysymUcsTable[i][0]] = keysymUcsTable[i][1];
  }
  for (size_t i = 0; i < keysymAliasTableSize; ++i) {
    built.keysymToEquivalent[keysymAliasTable[i][0]] = keysymAliasTable[i][1];
    built.equivalentToKeysym[keysymAliasTable[i][1]] = keysymAliasTable[i][0];
  }
  mapsStorage() = std::move(built);
}

const KeysymMaps& keysymMaps() {
  std::call_once(mapsFilled, fillMaps);
  return mapsStorage();
}

uint32_t lookup(const std::map<uint32_t, uint32_t>& map, uint32_t key, uint32_t absent) {
  auto it = map.find(key);
  return it == map.end() ? absent : it->second;
}

bool isPrintableLatin1(uint32_t c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF);
}

bool isUnicodeKeysym(uint32_t keysym) {
  return keysym >= 0x01000000 && keysym <= 0x011FFFFF;
}

// A code point that strict UTF-8 can carry: no surrogate, no noncharacter.
bool isEncodable(uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return !((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE);
}

// The value of the decimal digits at the start of text, at most limit + 1.
uint32_t leadingNumber(const char* text, uint32_t limit) {
  uint32_t n = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    n = n * 10 + uint32_t(*text - '0');
    if (n > limit) return limit + 1;
  }
  return n;
}

struct KeyNameRow {
  uint32_t keysym;
  const char* name;
};

const KeyNameRow keyNames[] = {
    {0xFF08, "BkSp"}, {0xFF09, "Tab"},   {0xFF0D, "Enter"}, {0xFF1B, "Esc"},  {0xFF50, "Home"},
    {0xFF51, "Left"}, {0xFF52, "Up"},    {0xFF53, "Right"}, {0xFF54, "Down"}, {0xFF55, "PgUp"},
    {0xFF56, "PgDn"}, {0xFF57, "End"},   {0xFF63, "Ins"},   {0xFFBE, "F1"},   {0xFFBF, "F2"},
    {0xFFC0, "F3"},   {0xFFC1, "F4"},    {0xFFC2, "F5"},    {0xFFC3, "F6"},   {0xFFC4, "F7"},
    {0xFFC5, "F8"},   {0xFFC6, "F9"},    {0xFFC7, "F10"},   {0xFFC8, "F11"},  {0xFFC9, "F12"},
    {0xFFFF, "Del"},
};

}  // namespace

uint32_t ucsToKeysym(uint32_t c) {
  if (isPrintableLatin1(c)) return c;
  uint32_t keysym = lookup(keysymMaps().ucsToKeysym, c, 0);
  if (keysym) return keysym;
  if (c >= 0x100 && c <= 0x10FFFF) return 0x01000000 | c;
  return 0;
}

uint32_t legacyKeysym(uint32_t keysym) {
  if (!isUnicodeKeysym(keysym)) return keysym;
  return ucsToKeysym(keysym & 0x1FFFFF);
}

uint32_t canonicalKeysym(uint32_t keysym) {
  if (isUnicodeKeysym(keysym)) keysym = legacyKeysym(keysym);
  return lookup(keysymMaps().keysymToEquivalent, keysym, keysym);
}

uint32_t keysymToUcs(uint32_t keysym) {
  if (keysym <= 0xFF) return isPrintableLatin1(keysym) ? keysym : 0;
  uint32_t k = canonicalKeysym(keysym);
  if (k <= 0xFF) return isPrintableLatin1(k) ? k : 0;
  if (isUnicodeKeysym(k)) return k & 0x1FFFFF;
  return lookup(keysymMaps().keysymToUcs, k, 0);
}

uint32_t alternateKeysym(uint32_t keysym) {
  const KeysymMaps& m = keysymMaps();
  uint32_t alternate = lookup(m.keysymToEquivalent, keysym, 0);
  if (alternate) return alternate;
  return lookup(m.equivalentToKeysym, keysym, 0);
}

bool isModifierKeysym(uint32_t k) {
  return (k >= 0xFFE1 && k <= 0xFFEF) || k == 0xFF7E || k == 0xFF7F ||
         (k >= 0xFE01 && k <= 0xFE0F);
}

bool isKeypadKeysym(uint32_t k) { return k >= 0xFF80 && k <= 0xFFBD; }

bool isVolumeKeysym(uint32_t k) { return k >= 0x1008FF11 && k <= 0x1008FF13; }

uint32_t keysymFromName(const char* name) {
  if (!name || !*name) return 0;
  // The first character, and whether it is the only one.
  const char* p = name;
  unsigned char lead = static_cast<unsigned char>(*p++);
  int32_t c = lead;
  if (lead >= 0x80) c = plat::utf8DecodeTail(lead, p, strlen(p));
  if (*p == 0) {
    if (c < 0) return 0;
    uint32_t u = uint32_t(c);
    if (isPrintableLatin1(u)) return u;
    uint32_t keysym = lookup(keysymMaps().ucsToKeysym, u, 0);
    if (keysym) return keysym;
    return u >= 0x100 && u <= 0x10FFFF ? 0x01000000 | u : 0;
  }
  if (name[0] != 'F') return 0;
  uint32_t n = leadingNumber(name + 1, 19);
  return n >= 1 && n <= 19 ? 0xFFBD + n : 0;
}

const char* keyName(uint32_t keysym) {
  for (const KeyNameRow& row : keyNames) {
    if (row.keysym == keysym) return row.name;
  }
  return nullptr;
}

plat::DString keyChordText(uint32_t chord) {
  plat::DString text;
  if (chord & KeyChordCtrl) text.append("Ctrl+");
  if (chord & KeyChordShift) text.append("Shift+");
  if (chord & KeyChordAlt) text.append("Alt+");
  uint32_t keysym = chord & KeyChordKeysymMask;
  if (keysym == 0) return text;
  if (const char* name = keyName(keysym)) {
    text.append(name);
    return text;
  }
  uint32_t c = keysymToUcs(keysym);
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  // A surrogate or noncharacter (a Unicode keysym can name one) has no
  // UTF-8 form, so it is as unknown as no character at all.
  if (c == 0 || !isEncodable(c)) {
    text.append("[Unknown key]");
  } else {
    text.appendChar(int32_t(c));
  }
  return text;
}

bool isCtrlDown(const std::set<uint32_t>& pressed) {
  return pressed.count(xk::Control_L) || pressed.count(xk::Control_R);
}

bool isShiftDown(const std::set<uint32_t>& pressed) {
  return pressed.count(xk::Shift_L) || pressed.count(xk::Shift_R);
}

bool isAltDown(const std::set<uint32_t>& pressed) {
  return pressed.count(xk::Alt_L) || pressed.count(xk::Alt_R);
}

}  // namespace rfb
