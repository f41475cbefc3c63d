// Message-box texts: any message and detail (the input split at its first
// NUL byte) become markup that parses again, gives back the same plain
// text (made valid UTF-8) and holds no link.
// fuzz-link: mui xml
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"

namespace {

// The plain text of markup, failing on any link.
class PlainText : public plat::Markup::Handler {
public:
  void startParagraph(int, double, double) override {}
  void endParagraph(bool) override {}
  void addText(const plat::Markup::Style&, const char* piece) override { text += piece; }
  void addLink(const plat::Markup::Style&, const char*, const char*) override { links++; }
  void handleEmpty() override {}
  std::string text;
  int links = 0;
};

void checkRoundTrip(const std::string& plain, const plat::String& markup) {
  PlainText reader;
  FUZZ_CHECK(plat::Markup::ParserHtml::instance().parse(markup.str(), &reader));
  FUZZ_CHECK(reader.links == 0);
  plat::String valid = plat::makeValidUtf8(plain.c_str());
  FUZZ_CHECK(reader.text == valid.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string message = input.substr(0, split);
  std::string detail = split == std::string::npos ? std::string() : input.substr(split + 1);
  detail = detail.substr(0, detail.find('\0'));

  checkRoundTrip(message, mui::MuMessageBox::messageMarkup(message.c_str(), !detail.empty()));
  checkRoundTrip(message, mui::MuMessageBox::messageMarkup(message.c_str(), false));
  checkRoundTrip(detail, mui::MuMessageBox::detailMarkup(detail.c_str()));
  return 0;
}
