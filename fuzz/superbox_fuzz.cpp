// Keys and automation commands for a superbox: any keysym sequence through
// handleKey, and "settext" and "pressenter" with any text. Input: records
// of an operation byte (low two bits: 0 a key from the next four bytes,
// little-endian; 1 "settext" and 2 "pressenter", each with the text up to
// the next NUL; 3 shows the list) until the data ends. The key callback
// takes the keysyms whose low byte is 'x'. Checks: Tab, Return and Escape
// not taken hide the list and only Escape with the list shown is consumed;
// "settext" stores its text; "pressenter" answers whether the callback took
// Return.
// fuzz-link: muiheadless mui ui rfb xml
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rfb/Keysym.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSuperbox.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace {

class Taker : public mui::MuSuperbox::KeyCallback {
public:
  bool superboxKey(mui::MuSuperbox*, uint32_t keysym) override { return (keysym & 0xFF) == 'x'; }
};

mui::MuSuperbox* buildBox() {
  static mui::MuiHeadless toolkit;
  static Taker taker;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
  mui::MuDialog* dialog =
      mui::MuDialog::create("main", "Title", mui::Size{400, 300}, 0, nullptr, nullptr);
  dialog->setVisible(true);
  mui::MuLayout* layout = mui::MuLayout::create(dialog, "l", mui::MuLayout::Vertical);
  mui::MuSuperbox* box = mui::MuSuperbox::create(layout, "b", "Find", &taker, 100);
  FUZZ_CHECK(strcmp(box->getPopup()->getId(), "main_l_b_popup") == 0);
  return box;
}

// The text from data[at] up to the next NUL or the end; at moves past it.
std::string takeText(const uint8_t* data, size_t size, size_t& at) {
  std::string text;
  while (at < size && data[at]) text += char(data[at++]);
  if (at < size) at++;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mui::MuSuperbox* box = buildBox();
  mui::MuDialog* popup = box->getPopup();
  box->showPopup(false);
  size_t at = 0;
  for (int steps = 0; at < size && steps < 256; steps++) {
    uint8_t op = data[at++] & 3;
    if (op == 0) {
      if (size - at < 4) break;
      uint32_t keysym = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                        uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
      at += 4;
      bool shown = popup->isVisible();
      uint32_t key = rfb::canonicalKeysym(keysym);
      bool taken = (key & 0xFF) == 'x';
      bool consumed = box->handleKey(keysym);
      if (taken) {
        FUZZ_CHECK(consumed && popup->isVisible() == shown);
      } else if (key == 0xFF09 || key == 0xFF0D || key == 0xFF1B) {
        FUZZ_CHECK(!popup->isVisible());
        FUZZ_CHECK(consumed == (key == 0xFF1B && shown));
      } else {
        FUZZ_CHECK(!consumed && popup->isVisible() == shown);
      }
    } else if (op == 1) {
      std::string text = takeText(data, size, at);
      FUZZ_CHECK(box->performCommand("settext", text.c_str()) == 1);
      FUZZ_CHECK(box->getText().str() == text);
      box->getStateText();
    } else if (op == 2) {
      std::string text = takeText(data, size, at);
      FUZZ_CHECK(box->performCommand("pressenter", text.c_str()) == 0);
      FUZZ_CHECK(!popup->isVisible());
    } else {
      box->showPopup(true);
      FUZZ_CHECK(popup->isVisible());
    }
  }
  return 0;
}
