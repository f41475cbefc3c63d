/*
 * Builds the text dump of element trees. setHeadlessDumpValue fills a map from type name to value
 * function. dumpElement writes one line per element and recurses depth-first into a container's
 * children. headlessDump walks the dialogs Mui holds in the order getDialogs gives them, putting
 * each under a "#<number>" line.
 */
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"

#include <map>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

namespace mui {

namespace {

std::map<std::string, HeadlessValueFn>& valueHooks() {
  // A function-local static is built on first use, so creators can register hooks before any other
  // static of this file exists.
  static std::map<std::string, HeadlessValueFn> hooks;
  return hooks;
}

std::string valueOf(const MuElement& element) {
  const MuCommonHeadless* common = MuCommonHeadless::of(&element);
  // The secret check comes before the hook lookup, so a secret element prints "<hidden>" even when
  // its type has no hook.
  if (common && common->isSecret()) return "<hidden>";
  auto i = valueHooks().find(element.getTypeName());
  if (i == valueHooks().end()) return std::string();
  std::string value = i->second(element);
  // Escaping keeps each element on one line: "two\nlines" prints as two\nlines with a literal
  // backslash.
  return plat::escapeLineBreaks(value.c_str()).str();
}

void dumpElement(const MuElement& element, int depth, plat::DString& out) {
  plat::String path = element.getId() ? element.getPath() : plat::String();
  // "%*s" with an empty string pads two spaces per depth level.
  out.appendf("%*s%s %s", depth * 2, "", element.getTypeName(), path.empty() ? "-" : path.str());
  Point position = element.getPosition();
  Size size = element.getSize();
  // Enabled prints 1 only when every flag bit is clear; a locked or disabled element prints 0.
  out.appendf(" pos %d,%d size %d,%d shown %d enabled %d", position.x, position.y, size.width,
              size.height, element.isShown() ? 1 : 0, element.getFlags() == 0 ? 1 : 0);
  std::string value = valueOf(element);
  if (!value.empty()) {
    out.append(" ");
    out.append(value.c_str());
  }
  out.append("\n");
  const MuContainer* container = dynamic_cast<const MuContainer*>(&element);
  if (!container) return;
  int count = container->getChildCount();
  for (int i = 0; i < count; i++) {
    // Null children are skipped rather than printed.
    if (const MuElement* child = container->getChild(i)) dumpElement(*child, depth + 1, out);
  }
}

}  // namespace

void setHeadlessDumpValue(const char* typeName, HeadlessValueFn value) {
  if (value) {
    valueHooks()[typeName] = value;
  } else {
    valueHooks().erase(typeName);
  }
}

std::string headlessDumpTree(const MuElement& root) {
  plat::DString out;
  dumpElement(root, 0, out);
  return out.str();
}

std::string headlessDump() {
  // Without a Mui instance there are no dialogs, so the dump is empty.
  if (!Mui::hasInstance()) return std::string();
  plat::DString out;
  for (const auto& entry : Mui::instance().getDialogs()) {
    out.appendf("#%d\n", entry.first);
    dumpElement(*entry.second, 0, out);
  }
  return out.str();
}

}  // namespace mui
