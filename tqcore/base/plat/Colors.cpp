// The colour table and the system-colours hook.
#include "tqcore/base/plat/Colors.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "tqcore/base/plat/AssertionFail.h"

namespace plat {

namespace {

// The implementation registered by setSysColorsImpl. It is set at most once and is never deleted
// here.
SysColors* sysColorsImpl = nullptr;

struct NamedColor {
  const char* name;
  uint32_t light;
  uint32_t dark;
};

// Theme colours first, then the fixed ones (the same in both appearances).
const NamedColor kTable[] = {
    {"contentBg", 0xFFFFFF, 0x000000},
    {"contentText", 0x000000, 0xFFFFFF},
    {"buttonBg", 0xECECEC, 0x404040},
    {"buttonText", 0x404040, 0xECECEC},
    {"selectedBg", 0xD1E8FF, 0x41648A},
    {"selectedBd", 0x66A7E8, 0x0E5CCD},
    {"selectedText", 0xFFFFFF, 0xFFFFFF},
    {"inactiveBg", 0xF0F0F0, 0x323232},
    {"inactiveBd", 0xDEDEDE, 0x555555},
    {"helpBg", 0xFFFFD3, 0x443322},
    {"helpText", 0x000000, 0xFFFFFF},
    {"disabledText", 0x808080, 0x808080},
    {"statusGreen", 0x048C00, 0x048C00},
    {"statusYellow", 0xE6A000, 0xE6A000},
    {"statusRed", 0xC90000, 0xC90000},
    {"statusText", 0xFFFFFF, 0xFFFFFF},
    {"customBigBtnBg", 0x1976D2, 0x1976D2},
    {"customBigBtnText", 0xFFFFFF, 0xFFFFFF},
    {"white", 0xFFFFFF, 0xFFFFFF},
    {"silver", 0xC0C0C0, 0xC0C0C0},
    {"gray", 0x808080, 0x808080},
    {"black", 0x000000, 0x000000},
    {"red", 0xFF0000, 0xFF0000},
    {"maroon", 0x800000, 0x800000},
    {"yellow", 0xFFFF00, 0xFFFF00},
    {"olive", 0x808000, 0x808000},
    {"lime", 0x00FF00, 0x00FF00},
    {"green", 0x008000, 0x008000},
    {"aqua", 0x00FFFF, 0x00FFFF},
    {"teal", 0x008080, 0x008080},
    {"blue", 0x0000FF, 0x0000FF},
    {"navy", 0x000080, 0x000080},
    {"fuchsia", 0xFF00FF, 0xFF00FF},
    {"purple", 0x800080, 0x800080},
    {"orange", 0xFFA500, 0xFFA500},
};

// The table for one appearance. Built once under a one-time guard, rebuilt
// (without a lock: colours are looked up on the main thread only) when the
// appearance differs from the one it was built for.
class ColorTable {
public:
  // On the very first call, call_once builds the table for the current appearance, so the check
  // that follows finds it matches. After that, a change of appearance rebuilds the table in place
  // on the next lookup.
  const std::map<std::string, uint32_t>& current() {
    bool dark = isDarkMode();
    std::call_once(once_, [this, dark] { build(dark); });
    if (dark != builtDark_) build(dark);
    return colors_;
  }

private:
  void build(bool dark) {
    // The map is cleared first, so a rebuild keeps no entries from the other appearance.
    colors_.clear();
    for (const NamedColor& entry : kTable)
      colors_.emplace(entry.name, dark ? entry.dark : entry.light);  // never replaces
    builtDark_ = dark;
  }

  std::once_flag once_;
  std::map<std::string, uint32_t> colors_;
  bool builtDark_ = false;
};

ColorTable& colorTable() {
  // The table is allocated on the heap and never deleted, so it is not destroyed at exit while a
  // late lookup might still use it.
  static ColorTable* table = new ColorTable;  // lives until exit
  return *table;
}

// Returns -1 for any character that is not a hex digit, including the terminating NUL.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits 0xRRGGBB into its three bytes. For example, 0x1976D2 gives red 25, green 118 and blue
// 210.
Color fromRgb(uint32_t rgb) {
  Color c;
  c.red = (rgb >> 16) & 0xFF;
  c.green = (rgb >> 8) & 0xFF;
  c.blue = rgb & 0xFF;
  return c;
}

}  // namespace

void setSysColorsImpl(SysColors* impl) {
  PLAT_ASSERT(!sysColorsImpl);
  sysColorsImpl = impl;
}

bool isDarkMode() { return sysColorsImpl && sysColorsImpl->isDarkMode(); }

bool isDarkTheme() { return sysColorsImpl && sysColorsImpl->isDarkTheme(); }

bool parseHexColor(const char* text, Color& out) {
  // out is zeroed before any check, so every failure leaves it at 0, 0, 0.
  out = Color();
  if (!text || text[0] != '#') return false;
  uint32_t rgb = 0;
  // Reading stops at the first non-digit, and a NUL counts as one, so a short text such as "#19"
  // fails without reading past its end.
  for (int i = 1; i <= 6; ++i) {
    int d = hexDigit(text[i]);
    if (d < 0) return false;
    rgb = rgb << 4 | d;
  }
  // Text after the six digits is refused, so "#1976d2x" fails.
  if (text[7] != 0) return false;
  out = fromRgb(rgb);
  return true;
}

bool getBuiltinColor(const char* name, Color& out) {
  if (!name) return false;
  // "#" names are parsed directly and never look in the table.
  if (name[0] == '#') return parseHexColor(name, out);
  const std::map<std::string, uint32_t>& colors = colorTable().current();
  auto it = colors.find(name);
  if (it == colors.end()) return false;
  out = fromRgb(it->second);
  return true;
}

bool getColor(const char* name, Color& out) {
  // The platform is asked first and can override table names. Null names skip the platform, and
  // getBuiltinColor then refuses them.
  if (sysColorsImpl && name && sysColorsImpl->getColor(name, out)) return true;
  return getBuiltinColor(name, out);
}

Color getColorOr(const char* name, const Color& fallback) {
  Color c;
  return getColor(name, c) ? c : fallback;
}

Color getColorOrFallback(const char* name, const char* fallbackName) {
  Color c;
  if (getColor(name, c) || getColor(fallbackName, c)) return c;
  // When neither name is known, the result is 0, 0, 0, whatever the failed lookups left in c.
  return Color();
}

}  // namespace plat
