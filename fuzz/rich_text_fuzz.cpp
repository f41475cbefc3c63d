// Markup for rich text elements, which reaches pages from translation files
// and server messages: any text through MuText::setText, then the state
// text and a "click" on every link index. Each link index hands exactly its
// target to the handler, one past the last answers 0, and every link stays
// one line of the state text.
// fuzz-link: muiheadless mui ui rfb xml
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace {

class Recorder : public plat::Markup::LinkCallback {
public:
  bool linkClicked(const char* url) override {
    clicked.push_back(url);
    return true;
  }
  std::vector<std::string> clicked;
};

Recorder& recorder() {
  static Recorder instance;
  return instance;
}

mui::MuText* buildText() {
  static mui::MuiHeadless toolkit;
  mui::Mui::setInstance(&toolkit);
  mui::installHeadlessCreators();
  mui::MuDialog* dialog =
      mui::MuDialog::create("dlg", "Title", mui::Size{400, 300}, 0, nullptr, nullptr);
  return mui::MuText::create(dialog, "text", nullptr, &recorder(), 0);
}

size_t countLines(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mui::MuText* text = buildText();
  if (size > 1 << 14) return 0;
  std::string markup(reinterpret_cast<const char*>(data), size);
  text->setText(markup.c_str());
  text->setText(markup.c_str());  // the same text again collects the same links once

  std::vector<std::string> links = text->getLinks();
  std::string state = text->getStateText().str();
  // The marker as a line of its own: the label line may end with the same
  // words.
  size_t at = state.find("\nelement Text\n");
  FUZZ_CHECK(at != std::string::npos);
  FUZZ_CHECK(countLines(state.substr(at + 1)) == 1 + links.size());

  recorder().clicked.clear();
  for (size_t i = 0; i < links.size(); i++) {
    FUZZ_CHECK(text->performCommand("click", std::to_string(i).c_str()) == 1);
  }
  FUZZ_CHECK(text->performCommand("click", std::to_string(links.size()).c_str()) == 0);
  FUZZ_CHECK(recorder().clicked == links);
  return 0;
}
