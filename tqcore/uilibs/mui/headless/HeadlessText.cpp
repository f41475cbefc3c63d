/*
 * Gives the headless back-end fixed text metrics. At text size 120 each character advances 8 px
 * and each line is 16 px high, and both scale linearly with the size, rounded to nearest. Text is
 * measured by stripping mnemonics, splitting at "\n", and greedily wrapping each paragraph at
 * spaces to the asked width; a negative width never wraps. The longest line's code-point count
 * times the advance gives the width, and the line count times the line height gives the height.
 * Markup goes through a PlainText handler first, so only its text is measured.
 */
#include "tqcore/uilibs/mui/headless/HeadlessText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/uilibs/mui/MuContainer.h"

namespace mui {
namespace headless {

namespace {

// Both values are at size 120, the divisor in scaleToTextSize.
const int kLineHeight = 16;
const int kAdvance = 8;

// Code points of a plain line: every byte that does not continue a UTF-8
// sequence starts a character.
int countCodePoints(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) count++;
  }
  return count;
}

std::string withoutMnemonics(const char* text) {
  std::string copy(text ? text : "");
  // stripMnemonic rewrites the buffer in place, so resizing to strlen drops the bytes left behind.
  plat::stripMnemonic(&copy[0]);
  copy.resize(strlen(copy.c_str()));
  return copy;
}

// Greedy wrapping of one line without "\n" into lines.
void wrapParagraph(const std::string& paragraph, int width, int advance,
                   std::vector<std::string>& lines) {
  // A negative width puts the whole paragraph on one line.
  if (width < 0) {
    lines.push_back(paragraph);
    return;
  }
  std::string line;
  bool lineEmpty = true;
  size_t start = 0;
  while (true) {
    size_t space = paragraph.find(' ', start);
    std::string word = paragraph.substr(start, space == std::string::npos ? std::string::npos
                                                                         : space - start);
    // A line's first word is always taken, even when wider than the width, so a long word
    // overflows instead of being split.
    if (lineEmpty) {
      line = word;
      lineEmpty = false;
    } else if (int64_t(countCodePoints(line) + 1 + countCodePoints(word)) * advance <= width) {
      line += ' ';
      line += word;
    } else {
      lines.push_back(line);
      line = word;
    }
    if (space == std::string::npos) break;
    start = space + 1;
  }
  lines.push_back(line);
}

std::vector<std::string> wrapPlain(const std::string& text, int width, int textSize) {
  std::vector<std::string> lines;
  int advance = charAdvance(textSize);
  size_t start = 0;
  while (true) {
    // Text without "\n" is one paragraph. Empty text still yields one empty line, so it measures 0
    // × 16 at size 120.
    size_t end = text.find('\n', start);
    wrapParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                  width, advance, lines);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

Size measurePlain(const std::string& text, int width, int textSize) {
  std::vector<std::string> lines = wrapPlain(text, width, textSize);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, countCodePoints(line));
  int64_t w = int64_t(widest) * charAdvance(textSize);
  int64_t h = int64_t(lines.size()) * lineHeight(textSize);
  // Each side is clamped to INT32_MAX rather than wrapping around.
  return Size{int32_t(std::min<int64_t>(w, INT32_MAX)), int32_t(std::min<int64_t>(h, INT32_MAX))};
}

// The plain text of markup with its paragraphs on lines of their own.
class PlainText : public plat::Markup::Handler {
public:
  std::string text;

  void startParagraph(int, double, double) override {
    // Every paragraph after the first starts on a new line.
    if (paragraphs++) text += '\n';
  }
  void endParagraph(bool) override {}
  void addText(const plat::Markup::Style&, const char* run) override { text += run ? run : ""; }
  // The wrapping does not break at a link's no-break spaces: a link moves
  // to the next line whole.
  void addLink(const plat::Markup::Style&, const char* url, const char* run) override {
    text += plat::Markup::unbrokenLinkText(run ? run : url);
  }
  void handleEmpty() override {}

private:
  int paragraphs = 0;
};

}  // namespace

int scaleToTextSize(int value, int textSize) {
  int64_t product = int64_t(value) * textSize;
  // Rounds half away from zero, then clamps to 0 through INT32_MAX. For example, 16 at size 140
  // gives (2240 + 60) / 120 = 19.
  int64_t scaled = product >= 0 ? (product + 60) / 120 : (product - 60) / 120;
  return int(std::max<int64_t>(0, std::min<int64_t>(scaled, INT32_MAX)));
}

int lineHeight(int textSize) { return scaleToTextSize(kLineHeight, textSize); }

int charAdvance(int textSize) { return scaleToTextSize(kAdvance, textSize); }

int textSizeOf(const MuElement& element) {
  for (const MuElement* e = &element; e; e = e->getParent()) {
    // The nearest own style up the parent chain decides; with none, the size is 120.
    if (const plat::Markup::Style* style = e->getOwnStyle()) return style->size;
  }
  return 120;
}

int countChars(const char* text) { return countCodePoints(withoutMnemonics(text)); }

std::vector<std::string> wrapLines(const char* text, int width, int textSize) {
  return wrapPlain(withoutMnemonics(text), width, textSize);
}

Size measureText(const char* text, int width, int textSize) {
  return measurePlain(withoutMnemonics(text), width, textSize);
}

Size measureMarkup(const char* markup, int width, int textSize) {
  PlainText plain;
  // The parser feeds its paragraphs, text and links into plain, which collects them as one string.
  plat::Markup::ParserHtml::instance().parse(markup, &plain);
  return measurePlain(plain.text, width, textSize);
}

}  // namespace headless
}  // namespace mui
