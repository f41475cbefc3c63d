// Automation commands from clients handed to each control type: any command
// word with any argument answers 0 or 1 and never crashes. Input: a byte
// choosing the control (bits 0-2) and its state (bit 3 disabled, bit 4
// hidden), then the command, then after a NUL the argument (none without a
// NUL).
// fuzz-link: muiheadless mui ui rfb xml
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/headless/HeadlessControls.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace {

struct Tree {
  mui::MuDialog* dialog;
  std::vector<mui::MuElement*> controls;
  mui::MuButtonBar* bar;
};

Tree buildTree() {
  static mui::MuiHeadless toolkit;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
  Tree tree;
  tree.dialog =
      mui::MuDialog::create("dlg", "Title", mui::Size{400, 300}, 0, nullptr, nullptr);
  tree.dialog->setVisible(true);
  mui::MuLayout* box = mui::MuLayout::create(tree.dialog, "box", mui::MuLayout::Vertical);
  tree.controls.push_back(mui::MuButton::create(box, "button", "Button", 0, 0));
  tree.controls.push_back(mui::MuCheck::create(box, "check", "Check", mui::MuCheck::Normal));
  mui::MuCheck* radio = mui::MuCheck::create(box, "r1", "One", mui::MuCheck::Radio);
  tree.controls.push_back(radio);
  tree.controls.push_back(mui::MuCheck::create(box, "r2", "Two", mui::MuCheck::Radio, radio));
  mui::MuChoice* choice = mui::MuChoice::create(box, "choice", "Choice", 0);
  choice->addItem(1, "one");
  choice->addItem(2, "two");
  tree.controls.push_back(choice);
  tree.controls.push_back(mui::MuEdit::create(box, "edit", "Edit", mui::MuEdit::Text, 0));
  tree.controls.push_back(mui::MuEdit::create(box, "pw", "Pw", mui::MuEdit::Password, 0));
  mui::MuFrame* frame = mui::MuFrame::create(box, "frame", "Frame", mui::MuFrame::Titled);
  mui::MuEdit::create(frame, "inner", nullptr, mui::MuEdit::Multiline, 0);
  tree.controls.push_back(frame);
  // The bar lives as long as the process, like the dialog.
  tree.bar = new mui::MuButtonBar(tree.dialog, mui::MuButtonBar::Ok | mui::MuButtonBar::Cancel, true);
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree = buildTree();
  if (size < 1) return 0;
  mui::MuElement* control = tree.controls[data[0] & 7];
  control->setEnabled(!(data[0] & 0x08));
  control->setVisible(!(data[0] & 0x10));
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t nul = rest.find('\0');
  std::string command = rest.substr(0, nul);
  const char* argument = nullptr;
  std::string argumentText;
  if (nul != std::string::npos) {
    argumentText = rest.substr(nul + 1);
    argumentText.resize(strlen(argumentText.c_str()));
    argument = argumentText.c_str();
  }
  int answer = control->performCommand(command.c_str(), argument);
  FUZZ_CHECK(answer == 0 || answer == 1);
  // Nothing on a disabled control; nothing on a hidden one either, except a
  // choice's "select" and "settext", which ask only for enabling.
  bool isChoice = dynamic_cast<mui::MuChoice*>(control) != nullptr;
  if (data[0] & 0x08) FUZZ_CHECK(answer == 0);
  if ((data[0] & 0x10) && !isChoice) FUZZ_CHECK(answer == 0);
  // The state text stays readable and never shows a password.
  std::string state = control->getStateText().str();
  if (control->getId() && strcmp(control->getId(), "pw") == 0) {
    FUZZ_CHECK(state.find("value <hidden>\n") != std::string::npos);
  }
  return 0;
}
