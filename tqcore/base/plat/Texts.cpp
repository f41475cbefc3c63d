/*
 * Holds the process-wide text hooks and sends each plat text call through the matching hook,
 * falling back to the key itself, to "key: text", or to DString's own wrapping whenever that hook
 * member is null.
 */
#include "tqcore/base/plat/Texts.h"

namespace plat {

namespace {

TextHooks hooks = {nullptr, nullptr, nullptr};

}  // namespace

void setTextHooks(const TextHooks& given) { hooks = given; }

const char* platText(const char* key) { return hooks.translate ? hooks.translate(key) : key; }

String platFormatText(const char* key, const char* text) {
  if (hooks.formatText) return hooks.formatText(key, text);
  DString out;
  out.appendf("%s: %s", key, text);
  return String(out.str());
}

void platWordWrap(DString& text, int width, int indent) {
  if (hooks.wordWrap) hooks.wordWrap(text, width, indent);
  else text.wordWrap(width, indent);
}

}  // namespace plat
