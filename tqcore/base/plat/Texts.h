// Where plat's translated texts come from: the command-line error texts, the
// usage listing and the parameter descriptions are catalogue keys, but the
// catalogues live above plat. The component that holds the "plat" catalogue
// (tqcore/base/cmdline, plat::addPlatTranslations) hands its hooks in at
// start-up. Until then a key stands for itself (followed by ": " and the
// argument of a formatted one) and wrapping uses the thread's locale.
#pragma once

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

namespace plat {

struct TextHooks {
  // The text of a catalogue key in the current language.
  const char* (*translate)(const char* key);
  // The text of a catalogue key expanded with one text argument ("%S").
  String (*formatText)(const char* key, const char* text);
  // text.wordWrap(width, indent) with the display widths of the process
  // locale.
  void (*wordWrap)(DString& text, int width, int indent);
};

// Installs hooks (null members keep the fallback). Meant for start-up,
// before other threads run.
void setTextHooks(const TextHooks& hooks);

// The text of a catalogue key in the current language.
const char* platText(const char* key);
// The text of a catalogue key expanded with one text argument ("%S").
String platFormatText(const char* key, const char* text);
// Re-flows text to width columns for a listing on the terminal.
void platWordWrap(DString& text, int width, int indent);

}  // namespace plat
