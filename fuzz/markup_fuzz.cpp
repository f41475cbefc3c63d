// Markup text: no crash on any text (invalid markup is only logged), and a
// plain text written with the writer reads back as the same text.
// fuzz-link: xml
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

// Checks the order of the calls: paragraphs open and close in turn, and
// only the last one is marked last.
class Checker : public plat::Markup::Handler {
public:
  void startParagraph(int alignment, double, double) override {
    FUZZ_CHECK(!open && !sawLast && !sawEmpty);
    FUZZ_CHECK(alignment >= 0 && alignment <= 3);
    open = true;
  }
  void endParagraph(bool isLast) override {
    FUZZ_CHECK(open);
    open = false;
    sawLast = isLast;
  }
  void addText(const plat::Markup::Style&, const char* text) override { FUZZ_CHECK(open && text); }
  void addLink(const plat::Markup::Style& style, const char* url, const char* text) override {
    FUZZ_CHECK(open && url && text && (style.flags & plat::Markup::Style::Link));
  }
  void handleEmpty() override {
    FUZZ_CHECK(!sawEmpty && !sawLast);
    sawEmpty = true;
  }
  bool open = false, sawLast = false, sawEmpty = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  Checker checker;
  if (plat::Markup::ParserHtml::instance().parse(text.c_str(), &checker))
    FUZZ_CHECK(!checker.open && (checker.sawLast || checker.sawEmpty));

  plat::DString markup;
  plat::Markup::appendText(markup, text.c_str());
  plat::Markup::Stripper plain(markup.str());
  plat::String valid = plat::makeValidUtf8(text.c_str());
  FUZZ_CHECK(strcmp(plain.str(), valid.str()) == 0);
  return 0;
}
