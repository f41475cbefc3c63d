// Named colours: "#rrggbb" texts and symbolic names ("contentBg",
// "statusRed", "navy") turned into red, green and blue values. The platform's
// user-interface layer registers one plat::SysColors that answers first
// (system colours, dark appearance); the built-in table answers otherwise,
// with light and dark variants of the theme colours.
//   plat::Color c = plat::getColorOr("statusRed", plat::Color());  // 201, 0, 0
#pragma once

namespace plat {

// A colour value: red, green and blue, each 0-255.
struct Color {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Color& o) const { return red == o.red && green == o.green && blue == o.blue; }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

// The platform's colours and appearance; one implementation per process.
class SysColors {
public:
  virtual ~SysColors() {}
  // True when the platform knows name; out then holds its colour.
  virtual bool getColor(const char* name, Color& out) = 0;
  // True while the dark appearance is in force.
  virtual bool isDarkMode() = 0;
  // A second appearance query; platform implementations answer as isDarkMode.
  virtual bool isDarkTheme() = 0;
};

// Registers the process's implementation (not owned; it must live until
// exit). A second registration is the fatal assertion "!sysColorsImpl".
void setSysColorsImpl(SysColors* impl);

// The registered implementation's answers; false when none is registered.
bool isDarkMode();
bool isDarkTheme();

// Sets out to 0, 0, 0, then parses exactly "#" and six hexadecimal digits
// (either case). "#1976d2" gives 25, 118, 210; "#1976d" and "#1976d2x" fail.
bool parseHexColor(const char* text, Color& out);

// "#rrggbb", else the built-in table (names compared byte by byte, so
// "Navy" is unknown). False for a null or unknown name. The table follows
// the registered implementation's appearance without a restart.
bool getBuiltinColor(const char* name, Color& out);

// The registered implementation first, then getBuiltinColor.
bool getColor(const char* name, Color& out);
// The colour of name, or fallback when nothing knows it.
Color getColorOr(const char* name, const Color& fallback);
// The colour of name, else that of fallbackName, else 0, 0, 0.
Color getColorOrFallback(const char* name, const char* fallbackName);

}  // namespace plat
