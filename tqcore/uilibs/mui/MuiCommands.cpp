/*
 * Interprets text command lines for automation. Each line is split into a command word, a target
 * and a rest, and the answer is text. Menu commands go whole to the ui menu layer. Every other
 * answer is built by payloadOf and gets one extra line break, so "1\n" becomes "1\n\n" and a
 * listing ends in an empty line. Targets are a dialog number or id, optionally followed by a
 * dotted path inside that dialog.
 */
#include "tqcore/uilibs/mui/MuiCommands.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MenuCommands.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/MuiMenus.h"

namespace mui {

namespace {

// These are the one-line answers of most commands; runMuiCommand adds the closing empty line.
const char* const kOk = "1\n";
const char* const kFail = "0\n";

// The line split at its first two single spaces: the command word, the
// target word and the rest (hasRest false when there was no second space).
struct Words {
  std::string command;
  std::string target;
  bool hasTarget = false;
  std::string rest;
  bool hasRest = false;
};

// "settext d.e a b" gives command "settext", target "d.e" and rest "a b". Only single spaces
// split, so "click  x" gives an empty target and the rest "x".
Words split(const std::string& line) {
  Words words;
  size_t first = line.find(' ');
  words.command = line.substr(0, first);
  if (first == std::string::npos) return words;
  words.hasTarget = true;
  size_t second = line.find(' ', first + 1);
  // The length second - first - 1 leaves out both spaces.
  words.target = line.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                     : second - first - 1);
  if (second == std::string::npos) return words;
  words.hasRest = true;
  words.rest = line.substr(second + 1);
  return words;
}

// Writes "%s (%s)\n" for every named element below container, depth first.
void listNamed(const MuContainer& container, std::string& out) {
  // The function recurses into every container child, named or not, so named elements below
  // unnamed panels are still listed; children without an id are not printed.
  int count = container.getChildCount();
  for (int i = 0; i < count; i++) {
    const MuElement* child = container.getChild(i);
    if (!child) continue;
    if (child->getId()) {
      out += child->getPath().str();
      out += " (";
      out += child->getTypeName();
      out += ")\n";
    }
    if (const MuContainer* inner = dynamic_cast<const MuContainer*>(child)) listNamed(*inner, out);
  }
}

// One "%s: %s\n" line per layout report.
class MuiCommsLayoutChecker : public MuLayoutCheckObserver {
public:
  explicit MuiCommsLayoutChecker(std::string& out) : out(out) {}
  // A null element or message gives an empty field in the line.
  void report(MuElement* element, const char* message) override {
    out += element ? element->getPath().str() : "";
    out += ": ";
    out += message ? message : "";
    out += "\n";
    reports++;
  }

  std::string& out;
  int reports = 0;
};

std::string dialogsText() {
  std::string out;
  for (const auto& entry : Mui::instance().getDialogs()) {
    const char* id = entry.second->getId();
    out += plat::String::format("%d %s\n", entry.first, id ? id : "").str();
  }
  // An empty table answers one line break, which the extra break from runMuiCommand turns into
  // "\n\n".
  return out.empty() ? "\n" : out;
}

// "click", "dblclick", "rightclick" and "select": an optional number.
std::string pointerCommand(const Words& words, MuElement* target) {
  int number = 0;
  // The rest must parse as a number, but the element receives the raw text; with no rest, it
  // receives null.
  if (words.hasRest && !parseMuiNumber(words.rest, number)) return kFail;
  const char* argument = words.hasRest ? words.rest.c_str() : nullptr;
  return target->performCommand(words.command.c_str(), argument) ? kOk : kFail;
}

std::string showCommand(const Words& words, MuElement* target) {
  MuDialog* dialog = dynamic_cast<MuDialog*>(target);
  int shown = 0;
  if (!dialog || !words.hasRest || !parseMuiNumber(words.rest, shown)) return kFail;
  // Asking for the state the dialog already has fails: "show d 1" on a visible dialog answers 0.
  if ((shown != 0) == dialog->isVisible()) return kFail;
  dialog->setVisible(shown != 0);
  return kOk;
}

std::string focusCommand(const Words& words, MuElement* target) {
  MuDialog* dialog = dynamic_cast<MuDialog*>(target);
  int focus = 0;
  if (!dialog || !words.hasRest || !parseMuiNumber(words.rest, focus)) return kFail;
  // Only the observers are notified; neither visibility nor real keyboard focus changes.
  dialog->notifyObservers(dialog, focus ? NotifyFocusGained : NotifyFocusLost);
  return kOk;
}

std::string checkLayoutCommand(MuElement* target) {
  std::string out;
  MuiCommsLayoutChecker checker(out);
  // Each report adds one line; with no report, the answer is a single line break.
  target->checkLayout(checker);
  return out.empty() ? "\n" : out;
}

// The commands that name an element.
std::string targetCommand(const Words& words) {
  const std::string& command = words.command;
  // Without a target word every command fails, including "lists".
  MuElement* target = words.hasTarget ? findMuiTarget(words.target) : nullptr;
  if (!target) return kFail;
  if (command == "lists") {
    std::string out;
    // A target that is not a container gives an empty answer, which still ends as one line break.
    if (const MuContainer* container = dynamic_cast<const MuContainer*>(target))
      listNamed(*container, out);
    return out;
  }
  if (command == "listitems") {
    plat::String items = target->getItemsText();
    return items.empty() ? "\n" : items.str();
  }
  if (command == "state") return target->getStateText().str();
  if (command == "show") return showCommand(words, target);
  if (command == "click" || command == "dblclick" || command == "rightclick" ||
      command == "select") {
    return pointerCommand(words, target);
  }
  if (command == "pressenter" || command == "settext") {
    // Return needs no text after the target; a text to set does, even an
    // empty one ("settext d.e " clears it).
    if (command == "settext" && !words.hasRest) return kFail;
    // Without a rest, "pressenter" passes an empty string, not null, and the element decides what
    // to do with it.
    return target->performCommand(command.c_str(), words.rest.c_str()) ? kOk : kFail;
  }
  if (command == "close") {
    MuDialog* dialog = dynamic_cast<MuDialog*>(target);
    // This fails for a target that is not a dialog, or when close() answers false.
    return dialog && dialog->close() ? kOk : kFail;
  }
  if (command == "focus") return focusCommand(words, target);
  if (command == "checklayout") return checkLayoutCommand(target);
  return kFail;
}

bool isTargetCommand(const std::string& command) {
  // This list must name every command that targetCommand handles; a name missing here answers 0
  // before targetCommand is reached.
  static const char* const names[] = {"lists", "listitems", "state", "show", "click",
                                      "dblclick", "rightclick", "select", "pressenter",
                                      "settext", "close", "focus", "checklayout"};
  for (const char* name : names) {
    if (command == name) return true;
  }
  return false;
}

// "menubar" and "popupmenu" (or "menu"): whole answers, from the ui layer.
std::string menuCommand(const Words& words, const std::string& line) {
  size_t first = line.find(' ');
  // For "menubar" everything after the first space goes to the menu layer unchanged; for pop-up
  // menus the target word picks the menu and the rest is passed on.
  std::string rest = first == std::string::npos ? std::string() : line.substr(first + 1);
  if (words.command == "menubar") {
    if (first == std::string::npos) return "0\n\n";
    return ui::menuCommand(nullptr, rest);
  }
  if (first == std::string::npos) {
    std::string out;
    // Without a target, the answer lists each pop-up menu name on its own line and ends with an
    // empty line.
    for (const std::string& name : popupMenuNames()) out += name + "\n";
    return out + "\n";
  }
  ui::Menu* menu = findPopupMenu(words.target);
  // An unknown menu, or no command after its name, answers "0\n\n", the same shape as the other
  // failures.
  if (!menu || !words.hasRest) return "0\n\n";
  return ui::menuCommand(menu, words.rest);
}

std::string payloadOf(const std::string& line) {
  Words words = split(line);
  // "version" answers 1 only, and "inspect" always fails.
  if (words.command == "version") return kOk;
  if (words.command == "dialogs") return dialogsText();
  if (words.command == "inspect") return kFail;
  if (isTargetCommand(words.command)) return targetCommand(words);
  return kFail;
}

}  // namespace

// Accepts an optional sign followed by at least one decimal digit and nothing else, not even
// spaces. The magnitude may reach 2147483648 so that "-2147483648" parses; "2147483648" then fails
// the range check, and longer inputs stop early without overflowing.
bool parseMuiNumber(const std::string& text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    i++;
  }
  // An empty text or a lone sign fails.
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); i++) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t(INT32_MAX) + 1) return false;
  }
  int64_t result = negative ? -magnitude : magnitude;
  if (result < INT32_MIN || result > INT32_MAX) return false;
  value = int(result);
  return true;
}

MuElement* findMuiTarget(const std::string& target) {
  if (!Mui::hasInstance()) return nullptr;
  size_t dot = target.find('.');
  std::string dialogPart = target.substr(0, dot);
  MuContainer* dialog = nullptr;
  // Only a digits-only first part is a number: "01" finds dialog 1, while "-1" or "1a" is looked
  // up as an id.
  bool number = !dialogPart.empty() &&
                dialogPart.find_first_not_of("0123456789") == std::string::npos;
  if (number) {
    int value = 0;
    // A number too large for int finds no dialog.
    if (parseMuiNumber(dialogPart, value)) dialog = Mui::instance().findDialog(value);
  } else {
    // When ids repeat, the first dialog in number order wins.
    for (const auto& entry : Mui::instance().getDialogs()) {
      const char* id = entry.second->getId();
      if (id && dialogPart == id) {
        dialog = entry.second;
        break;
      }
    }
  }
  if (!dialog) return nullptr;
  if (dot == std::string::npos) return dialog;
  // The path after the first dot is resolved by the dialog itself; "3.form.ok" asks dialog 3 for
  // "form.ok".
  return dialog->findByPath(target.c_str() + dot + 1);
}

std::string runMuiCommand(const std::string& line) {
  Words words = split(line);
  if (words.command == "menubar" || words.command == "popupmenu" || words.command == "menu")
    return menuCommand(words, line);
  return payloadOf(line) + "\n";
}

std::string muiCommandLogText(const std::string& line) {
  Words words = split(line);
  if (words.command != "settext" && words.command != "pressenter") return line;
  std::string text = words.command;
  if (words.hasTarget) text += " " + words.target;
  text += plat::String::format(" [%d bytes]", int(words.rest.size())).str();
  return text;
}

}  // namespace mui
