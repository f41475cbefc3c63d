/*
 * Checks the parser through its public calls: result codes with their line and column, how the top
 * element is chosen, attribute and child lookup, entity decoding, contents in document order, the
 * whitespace option, the encoder and handle lifetimes. The tests share the process-wide options,
 * so the whitespace test turns dropWhiteSpace back on for the tests after it.
 */
#include "tqcore/base/3rdparty/xml/Parser.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/plat/String.h"

namespace {

using xml::Node;
using xml::Results;

// One parse expectation: the text, the optional topTag, and the expected code with its line and
// column.
struct ParseCase {
  const char* text;
  const char* topTag;
  int code;
  int line;
  int column;
};

TEST(xml_Parser, ResultCodesWithLineAndColumn) {
  // Positions come from where record was called: the end of the text for an open element, the
  // tag's '<' for tag errors, the '&' for entity errors, and 0 and 0 when the topTag lookup fails.
  const ParseCase cases[] = {
      {nullptr, nullptr, xml::ErrorNoElements, 0, 0},
      {"", nullptr, xml::WarningNoXmlTag, 1, 1},
      {"", "config", xml::ErrorFirstTagNotFound, 0, 0},
      {"<other/>", "config", xml::ErrorFirstTagNotFound, 0, 0},
      {"<config>\n  <bool name=\"x\">", "config", xml::WarningUnmatchedEndTag, 2, 18},
      {"<a>\n<b></a>", nullptr, xml::WarningUnmatchedEndTag, 2, 4},
      {"<a></b>", nullptr, xml::ErrorUnmatchedEndTag, 1, 4},
      {"<a></>", nullptr, xml::ErrorMissingEndTagName, 1, 4},
      {"<a>< b/></a>", nullptr, xml::ErrorMissingTagName, 1, 4},
      {"<a><!-- open</a>", nullptr, xml::ErrorUnmatchedClearTag, 1, 4},
      {"<a>x &nbsp; y</a>", nullptr, xml::ErrorUnknownCharacterEntity, 1, 6},
      {"<a>&#256;</a>", nullptr, xml::ErrorCharCodeAbove255, 1, 4},
      {"<a b=\"&#x100;\"/>", nullptr, xml::ErrorCharCodeAbove255, 1, 7},
      {"<a>\xc3\xa9\xc3\xa9&bad;</a>", nullptr, xml::ErrorUnknownCharacterEntity, 1, 6},
      {"<?xml version=\"1.0\"?>\n<config></config>", "config", xml::ErrorNone, 0, 0},
  };
  for (const ParseCase& c : cases) {
    Results r;
    Node n = Node::parseString(c.text, c.topTag, &r);
    std::string label = c.text ? c.text : "(null)";
    EXPECT_EQ(r.code, c.code) << label;
    EXPECT_EQ(r.line, c.line) << label;
    EXPECT_EQ(r.column, c.column) << label;
    // Only codes above WarningNoXmlTag empty the result; warnings still return a tree.
    EXPECT_EQ(n.isEmpty(), c.code > xml::WarningNoXmlTag) << label;
  }
  EXPECT_STREQ(Node::getError(xml::ErrorFirstTagNotFound), "Error: First Tag not found");
  EXPECT_STREQ(Node::getError(21), "Unknown");
}

TEST(xml_Parser, DeclarationIsASiblingOfTheTopElement) {
  // With topTag, the declaration sibling is passed over and config itself is returned.
  Node top = Node::parseString("<?xml version=\"1.0\"?>\n<config><bool/></config>", "config");
  EXPECT_STREQ(top.getName(), "config");
  EXPECT_EQ(top.nChildNode(), 1);

  // Without topTag, the declaration makes two children, so the unnamed document is the result.
  Node doc = Node::parseString("<?xml version=\"1.0\"?>\n<config/>");
  EXPECT_EQ(doc.getName(), nullptr);
  ASSERT_EQ(doc.nChildNode(), 2);
  EXPECT_TRUE(doc.getChildNode(0).isDeclaration());
  EXPECT_STREQ(doc.getChildNode(0).getName(), "?xml");
  EXPECT_STREQ(doc.getChildNode(0).getAttribute("version"), "1.0");
}

TEST(xml_Parser, MissingEndTagStillGivesTheTree) {
  Results r;
  // The open <b> runs to the end of the text, yet its attribute and text are kept, and lookups
  // ignore case.
  Node a = Node::parseString("<a><b x='1'>t", nullptr, &r);
  EXPECT_EQ(r.code, xml::WarningUnmatchedEndTag);
  EXPECT_STREQ(a.getName(), "a");
  EXPECT_STREQ(a.getChildNode("B").getAttribute("X"), "1");
  EXPECT_STREQ(a.getChildNode(0).getText(), "t");
}

TEST(xml_Parser, AttributesAndNamedChildren) {
  // flag has no '=', and a and A are two attributes that one case-insensitive name steps through
  // with index.
  Node n = Node::parseString("<e flag a=\"1\" A='2' b=plain><c i=\"1\"/><d/><C i=\"2\"/></e>");
  EXPECT_TRUE(n.isAttributeSet("flag"));
  EXPECT_EQ(n.getAttribute("flag"), nullptr);
  EXPECT_FALSE(n.isAttributeSet("none"));
  int index = 0;
  EXPECT_STREQ(n.getAttribute("a", &index), "1");
  EXPECT_STREQ(n.getAttribute("a", &index), "2");
  EXPECT_EQ(n.getAttribute("a", &index), nullptr);
  EXPECT_STREQ(n.getAttribute("b"), "plain");

  EXPECT_EQ(n.nChildNode("c"), 2);
  index = 0;
  EXPECT_STREQ(n.getChildNode("c", &index).getAttribute("i"), "1");
  EXPECT_STREQ(n.getChildNode("c", &index).getAttribute("i"), "2");
  EXPECT_TRUE(n.getChildNode("c", &index).isEmpty());
  // Index 3 is past the three children and gives an empty handle.
  EXPECT_TRUE(n.getChildNode(3).isEmpty());
}

TEST(xml_Parser, EntityDecoding) {
  struct Case {
    const char* in;
    const char* out;  // null: error
    int code;
  } cases[] = {
      {"&#65;", "A", 0},
      {"&#x41;&#X41;", "AA", 0},
      {"&AMP;&lt;&Gt;&quot;&apos;", "&<>\"'", 0},
      {"&#233;", "\xc3\xa9", 0},  // a code point, not a lone byte
      {"&#256;", nullptr, xml::ErrorCharCodeAbove255},
      {"&nbsp;", nullptr, xml::ErrorUnknownCharacterEntity},
      {"&#12a;", nullptr, xml::ErrorUnknownCharacterEntity},
      {"&#65", nullptr, xml::ErrorUnknownCharacterEntity},
      {"a & b", nullptr, xml::ErrorUnknownCharacterEntity},
  };
  for (const Case& c : cases) {
    int code = -1;
    plat::String out = plat::String::adopt(xml::decodeEntities(c.in, int(strlen(c.in)), &code));
    EXPECT_EQ(code, c.code) << c.in;
    if (c.out) EXPECT_STREQ(out.get(), c.out) << c.in;
    else EXPECT_TRUE(out.isNull()) << c.in;
  }
}

TEST(xml_Parser, ContentsInDocumentOrderAndComments) {
  Node n = Node::parseString("<p k=\"v\">one<b>two</b><![CDATA[<raw>]]>three<!--c-->four</p>");
  // One attribute, plus a text, an element, a clear section and the joined text; the comment
  // between "three" and "four" leaves no entry.
  ASSERT_EQ(n.nElement(), 5);
  EXPECT_EQ(n.enumContents(0).kind, xml::KindAttribute);
  EXPECT_STREQ(n.enumContents(0).value, "v");
  EXPECT_EQ(n.enumContents(1).kind, xml::KindText);
  EXPECT_STREQ(n.enumContents(1).value, "one");
  EXPECT_EQ(n.enumContents(2).kind, xml::KindElement);
  EXPECT_STREQ(n.enumContents(2).child.getName(), "b");
  EXPECT_EQ(n.enumContents(3).kind, xml::KindClear);
  EXPECT_STREQ(n.enumContents(3).clear.text, "<raw>");
  EXPECT_STREQ(n.enumContents(3).clear.openTag, "<![CDATA[");
  // The comment between two texts is dropped and the texts joined.
  EXPECT_EQ(n.enumContents(4).kind, xml::KindText);
  EXPECT_STREQ(n.enumContents(4).value, "threefour");
  EXPECT_EQ(n.enumContents(5).kind, xml::KindNone);

  // The internal subset's '<' comes before the first '>', so the section ends at "]>"; beside <x/>
  // it keeps the document node as the result.
  Node doc = Node::parseString("<!DOCTYPE x [<!ENTITY e \"v\">]><x/>");
  EXPECT_EQ(doc.nClear(), 1);
  EXPECT_STREQ(doc.getClear().closeTag, "]>");
}

TEST(xml_Parser, WhiteSpaceOption) {
  Node trimmed = Node::parseString("<a>  x  </a>");
  EXPECT_STREQ(trimmed.getText(), "x");
  // Turns whitespace dropping off for the next parse only, since the refused call below turns it
  // back on.
  Node::setGlobalOptions(xml::EncodingUtf8, true, false, true);
  Node kept = Node::parseString("<a>  x  </a>");
  EXPECT_FALSE(Node::setGlobalOptions(99, true, true, true));  // the flags are still set
  EXPECT_STREQ(kept.getText(), "  x  ");
  // The refused call still set dropWhiteSpace, so trimming is back for this parse and for the
  // tests after it.
  EXPECT_STREQ(Node::parseString("<a>  x  </a>").getText(), "x");
}

TEST(xml_Parser, EncoderEscapesAndRepairs) {
  xml::EntityEncoder encoder;
  EXPECT_STREQ(encoder.encode("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  // 0xFF is not valid UTF-8, so it is replaced by U+FFFD before the '<' is escaped.
  EXPECT_STREQ(encoder.encode("x\xff<"), "x\xef\xbf\xbd&lt;");
  EXPECT_STREQ(encoder.encode(nullptr), "");
}

TEST(xml_Parser, HandlesOutliveTheDocumentHandle) {
  Node child;
  {
    Node top = Node::parseString("<a><b>t</b></a>");
    // The copy holds its own reference, so the record outlives top and the document it came from.
    child = top.getChildNode(0);
  }
  EXPECT_STREQ(child.getText(), "t");
  // A deeply nested document is built and freed without recursion.
  std::string deep;
  // Every <x> stays open, so the code is WarningUnmatchedEndTag and n holds the outermost x with
  // the whole chain below it.
  for (int i = 0; i < 100000; i++) deep += "<x>";
  Results r;
  Node n = Node::parseString(deep.c_str(), nullptr, &r);
  EXPECT_EQ(r.code, xml::WarningUnmatchedEndTag);
}

}  // namespace
