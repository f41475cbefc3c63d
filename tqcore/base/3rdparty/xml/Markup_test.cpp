/*
 * Checks the markup parser and writers through a Recorder handler that turns each Handler call
 * into a line of text, so whole parses compare as string vectors. The cases cover paragraph
 * splitting at div, inline styles, links and br, the rejected forms with their log lines, the
 * Stripper's plain text, the writers' encoding and css, and writer output parsing back to the same
 * styles.
 */
#include "tqcore/base/3rdparty/xml/Markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/LogCapture.h"

namespace {

using plat::Markup;

// Writes every call as one line: "start 1 0 0", "text 700/120/0 x",
// "link 4/120/400 u t", "end 1", "empty"; colours as " c=<colour>".
class Recorder : public Markup::Handler {
public:
  // Paddings are truncated to int, so 4.0 prints as "4".
  void startParagraph(int alignment, double left, double right) override {
    calls.push_back("start " + std::to_string(alignment) + " " + std::to_string(int(left)) + " " +
                    std::to_string(int(right)));
  }
  void endParagraph(bool isLast) override { calls.push_back(std::string("end ") + (isLast ? "1" : "0")); }
  void addText(const Markup::Style& style, const char* text) override {
    calls.push_back("text " + styleText(style) + " " + text);
  }
  void addLink(const Markup::Style& style, const char* url, const char* text) override {
    calls.push_back("link " + styleText(style) + " " + url + " " + text);
  }
  void handleEmpty() override { calls.push_back("empty"); }

  // Writes flags, size and weight as numbers: Italic|Underline is 3 and a link's Link flag is 4. A
  // null colour adds nothing.
  static std::string styleText(const Markup::Style& s) {
    std::string out = std::to_string(s.flags) + "/" + std::to_string(s.size) + "/" + std::to_string(s.weight);
    if (!s.colour.isNull()) out += std::string(" c=") + s.colour.str();
    return out;
  }

  std::vector<std::string> calls;
};

// Fails the test if the markup is rejected, and returns the recorded calls.
std::vector<std::string> parse(const char* markup) {
  Recorder r;
  EXPECT_TRUE(Markup::ParserHtml::instance().parse(markup, &r)) << markup;
  return r.calls;
}

typedef std::vector<std::string> Calls;

TEST(xml_Markup, ParagraphsRunsAndLinks) {
  EXPECT_EQ(parse(""), Calls({"empty"}));
  // Null markup reads as empty and yields only handleEmpty.
  EXPECT_EQ(parse(nullptr), Calls({"empty"}));
  EXPECT_EQ(parse("plain &amp; simple"), Calls({"start 0 0 0", "text 0/120/400 plain & simple", "end 1"}));
  EXPECT_EQ(parse("<b>x</b>y"), Calls({"start 0 0 0", "text 0/120/700 x", "text 0/120/400 y", "end 1"}));
  // The text around the div becomes separate paragraphs, and only the last ends with 1. The div's
  // center gives alignment 1, and padding-left:4 gives the 4.
  EXPECT_EQ(parse("before<div style=\"text-align:center;padding-left:4\">in</div>after"),
            Calls({"start 0 0 0", "text 0/120/400 before", "end 0", "start 1 4 0", "text 0/120/400 in",
                   "end 0", "start 0 0 0", "text 0/120/400 after", "end 1"}));
  EXPECT_EQ(parse("<div></div>"), Calls({"start 0 0 0", "end 1"}));
  EXPECT_EQ(parse("<a href=\"u\">t</a>"), Calls({"start 0 0 0", "link 4/120/400 u t", "end 1"}));
  // A link with no text yields no run, hence no paragraph.
  EXPECT_EQ(parse("<a href=\"u\"></a>"), Calls({"empty"}));
  // The first br has no run to extend and starts one of "\n"; the second appends to "x".
  EXPECT_EQ(parse("<br/>x<br/>"), Calls({"start 0 0 0", "text 0/120/400 \n", "text 0/120/400 x\n", "end 1"}));
  EXPECT_EQ(parse("<i><u>x</u></i>"), Calls({"start 0 0 0", "text 3/120/400 x", "end 1"}));
  EXPECT_EQ(parse("<font color=\"red\" size=\"60\">x</font>"),
            Calls({"start 0 0 0", "text 0/60/400 c=red x", "end 1"}));
  // 150% becomes 180 in 1/120 units, while "90" stays 90; italic plus underline give flags 3.
  EXPECT_EQ(parse("<span style=\"font-size:150%;font-weight:700;color:#ff0000\">a</span>"
                  "<span style=\"font-size:90; font-style:italic; text-decoration:underline\">b</span>"),
            Calls({"start 0 0 0", "text 0/180/700 c=#ff0000 a", "text 3/90/400 b", "end 1"}));
}

TEST(xml_Markup, InvalidMarkupIsLoggedAndReportsNothing) {
  const struct {
    const char* markup;
    const char* message;
  } cases[] = {
      {"<blink>x</blink>", "Unexpected tag blink"},
      {"<a>x</a>", "Invalid hyperlink spec!"},
      {"<b onclick=\"f\">x</b>", "Unexpected attribute (onclick = f)"},
      {"x<!-- c -->", "Unexpected node type 3"},
      {"<b>x", "XML error 2:30 Warning: Unmatched end tag"},
  };
  for (const auto& c : cases) {
    // A fresh capture and Recorder for each case, so each case must log exactly its own line and
    // report no call.
    testsupport::LogCapture log("markuptest", "MarkupParser", 110);
    Recorder r;
    EXPECT_FALSE(Markup::ParserHtml::instance().parse(c.markup, &r)) << c.markup;
    EXPECT_TRUE(r.calls.empty()) << c.markup;
    std::string line = std::string("0 Invalid markup (") + c.message + "): ### " + c.markup + " ###";
    EXPECT_EQ(log.levelTexts(), std::vector<std::string>({line})) << c.markup;
  }
}

TEST(xml_Markup, StripperKeepsThePlainText) {
  // The link's text "t" stands in for it, and "&lt;" comes out decoded.
  EXPECT_STREQ(Markup::Stripper("a<b>b</b><a href=\"u\">t</a>&lt;").str(), "abt<");
  // Swallows the error logged for the rejected "<x>".
  testsupport::LogCapture quiet("markuptest", "MarkupParser", 110);
  EXPECT_STREQ(Markup::Stripper("<x>").str(), "");
}

TEST(xml_Markup, WritersEncodeAndStyle) {
  plat::DString out;
  Markup::appendText(out, "a&b<c");
  Markup::appendText(out, nullptr);
  EXPECT_STREQ(out.str(), "a&amp;b&lt;c");

  Markup::Style plain;
  out.clear();
  Markup::appendSpan(out, "<b>x</b>", plain);
  EXPECT_STREQ(out.str(), "<b>x</b>");
  Markup::Style big;
  big.size = 180;
  big.colour = plat::String("red");
  big.flags = Markup::Style::Italic | Markup::Style::Underline;
  out.clear();
  Markup::appendTextSpan(out, "x", big);
  EXPECT_STREQ(out.str(),
               "<span style=\"font-size:150%;font-weight:400;font-style:italic;"
               "text-decoration:underline;color:red;\">x</span>");

  out.clear();
  Markup::appendLink(out, nullptr, "http://h/?a=1&b=2", nullptr);
  EXPECT_STREQ(out.str(), "<a href=\"http://h/?a=1&amp;b=2\">http://h/?a=1&amp;b=2</a>");
  out.clear();
  Markup::appendLink(out, "t", "u", "blue");
  EXPECT_STREQ(out.str(), "<a href=\"u\" style=\"color:blue\">t</a>");
  out.clear();
  // With no colour at size 120 the bold is written bare, and alignment 7 falls back to justify.
  Markup::appendBold(out, "1 < 2", nullptr, 120);
  Markup::appendDivStart(out, 7, nullptr);
  Markup::appendDivStart(out, 1, &plain);
  EXPECT_STREQ(out.str(),
               "<b>1 &lt; 2</b><div style=\"text-align:justify\">"
               "<div style=\"text-align:center;font-size:100%;font-weight:400;\">");

  // What the writers make, the parser reads back.
  out.clear();
  Markup::appendTextColouredSpan(out, "x&y", "green", 240);
  Markup::appendStyledLink(out, "t", "u", big);
  // 240 is written as 200% and read back as 240. The styled link's italic and underline join the
  // Link flag to make 7.
  EXPECT_EQ(parse(out.str()), Calls({"start 0 0 0", "text 0/240/400 c=green x&y", "link 7/180/400 c=red u t", "end 1"}));
}

}  // namespace
