/*
 * Tests XmlConfig in both directions: the exact layout the writer produces, reading a written
 * document back into a different configuration, the reader's tolerance of case and extreme values,
 * its filter, and the exception texts it raises. errorOf turns each reader failure into a single
 * string, so every error case is one comparison.
 */
#include "tqcore/base/3rdparty/xml/XmlConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::Configuration;
using plat::XmlConfig;

const char Header[] = "<?xml version=\"1.0\"?>\n<config>\n";
const char Footer[] = "</config>\n";

// Returns the exception text, or "no error" when the reader returns normally.
std::string errorOf(const char* text) {
  Configuration cfg("Target");
  try {
    XmlConfig::fromXml(cfg, text, nullptr);
  } catch (plat::Exception& e) {
    return e.str();
  }
  return "no error";
}

// The expected text shows the case-blind sort (Alpha, beta, gamma), "_secret" left out, "<"
// encoded as "&lt;", and min 0 / max 1 on a two-option enum. Values appear in rising priority.
TEST(xml_XmlConfig, WritesSortedElementsInTheFixedLayout) {
  Configuration cfg("Test");
  static const char* const colours[] = {"red", "green", nullptr};
  plat::BoolParameter beta("beta", "a < b", true, false, &cfg);
  plat::IntParameter alpha("Alpha", "count", 3, true, &cfg, 1, 9, "noPolicy,x");
  plat::EnumParameter gamma("gamma", "colour", "green", colours, false, &cfg);
  plat::StringParameter internal("_secret", "hidden", "s", false, &cfg);
  // A second priority for beta makes the writer emit two value lines, 0 before 10.
  beta.setParam("0", 10);

  std::string expected = std::string(Header) +
      "<int    name=\"Alpha\"\n"
      "        description=\"count\"\n"
      "        advanced=\"true\"\n"
      "        flags=\"noPolicy,x\"\n"
      "        min=\"1\"\n"
      "        max=\"9\">\n"
      "    <value data=\"3\" priority=\"0\"/>\n"
      "</int>\n"
      "<bool   name=\"beta\"\n"
      "        description=\"a &lt; b\"\n"
      "        advanced=\"false\">\n"
      "    <value data=\"1\" priority=\"0\"/>\n"
      "    <value data=\"0\" priority=\"10\"/>\n"
      "</bool>\n"
      "<enum   name=\"gamma\"\n"
      "        description=\"colour\"\n"
      "        advanced=\"false\"\n"
      "        min=\"0\"\n"
      "        max=\"1\">\n"
      "    <value data=\"green\" priority=\"0\"/>\n"
      "    <opt data=\"red\"/>\n"
      "    <opt data=\"green\"/>\n"
      "</enum>\n" +
      Footer;
  EXPECT_EQ(XmlConfig::toXml(cfg, 0, false).str(), expected);
  std::string all = XmlConfig::toXml(cfg, XmlConfig::SelectInternal, false).str();
  // "string" is exactly six characters long, so no padding comes before " name" here.
  EXPECT_NE(all.find("<string name=\"_secret\""), std::string::npos);

  Configuration empty("Empty");
  // A configuration with no parameters yields only the header and the footer.
  EXPECT_EQ(XmlConfig::toXml(empty, 0, false).str(), std::string(Header) + Footer);
}

// The round trip covers every type, a description key, texts with quotes, ampersands, newlines and
// "<", UTF-8, raw binary bytes and flags containing markup characters.
TEST(xml_XmlConfig, ReadingBackGivesTheSameParameters) {
  Configuration source("Source");
  static const char* const modes[] = {"off", "on", "auto", nullptr};
  plat::BoolParameter b("Flag", "a \"flag\" & more", false, false, &source);
  plat::IntParameter i("Count", plat::DescKey("some_key"), 5, false, &source, -3, 300);
  plat::EnumParameter e("Mode", "mode", "on", modes, true, &source);
  plat::StringParameter s("Name", "name", "line1\nline2 <x>", false, &source);
  plat::S64Parameter big("Big", "big", -5, false, &source);
  plat::BinaryParameter bin("Blob", "blob", "\x01\xff", 2, false, &source);
  b.setParam("1", 30);
  i.setParam("200", 10);
  e.setParam("auto", 10);
  s.setParam("\xc3\xa9t\xc3\xa9", 10);
  b.setFlags("x,say \"a<b&c\"");

  // useLocDesc makes Count carry locDesc, which must come back as its key.
  plat::String text = XmlConfig::toXml(source, 0, true);
  Configuration target("Target");
  // A parameter already in the target must be gone after reading.
  plat::StringParameter stale("Stale", "gone", "", false, &target);
  (void)stale;
  XmlConfig::fromXml(target, text.str(), nullptr);
  EXPECT_EQ(target.findParam("Stale", true), nullptr);

  for (plat::ParameterIterator it(source, true); it.get(); it.next()) {
    const plat::ConfigParameter* want = it.get();
    const plat::ConfigParameter* got = target.findParam(want->getName(), true);
    ASSERT_NE(got, nullptr) << want->getName();
    EXPECT_STREQ(got->getTypeName(), want->getTypeName()) << want->getName();
    std::map<int, plat::String> gotValues = got->getAllValues();
    EXPECT_EQ(gotValues.size(), want->getAllValues().size()) << want->getName();
    for (const auto& v : want->getAllValues())
      EXPECT_STREQ(gotValues[v.first].str(), v.second.str()) << want->getName();
    EXPECT_EQ(got->getHiddenByte(), want->getHiddenByte()) << want->getName();
  }
  EXPECT_STREQ(target.getParam("Count")->getDescKey(), "some_key");
  // The maximum comes back through the max attribute.
  EXPECT_EQ(target.getIntParam("Count")->getMaximum(), 300);
  EXPECT_STREQ(target.getParam("Flag")->getPlainDescription(), "a \"flag\" & more");
  EXPECT_EQ(target.getParam("Flag")->getFlags(), b.getFlags());
}

TEST(xml_XmlConfig, ReaderRules) {
  Configuration cfg("Target");
  // The element name and "TRUE" are in upper case to show that both compare without regard to
  // case. The value at priority 30 outranks the one at 0, so the extreme 2147483647 is the one in
  // force.
  XmlConfig::fromXml(cfg,
                     "<config><INT name=\"n\" description=\"d\" advanced=\"TRUE\">"
                     "<value data=\"-2147483648\" priority=\"0\"/>"
                     "<value data=\"2147483647\" priority=\"30\"/></INT></config>",
                     nullptr);
  plat::IntParameter* n = cfg.getIntParam("n");
  EXPECT_EQ(n->getInt(), 2147483647);
  EXPECT_TRUE(n->getHiddenByte());

  // The element offers only locDesc, so it passes the reader's checks and reaches the filter.
  // Refusing it leaves the configuration empty.
  struct SkipAll : XmlConfig::Filter {
    bool accept(const char*, const char*, const char*, bool) override { return false; }
  } skip;
  XmlConfig::fromXml(cfg, "<config><bool name=\"b\" locDesc=\"k\"><value data=\"1\" priority=\"0\"/></bool></config>",
                     &skip);
  EXPECT_EQ(cfg.getFirstParam(), nullptr);
}

// Each case pairs a document with the exact text errorOf should return; an empty config element is
// valid and gives "no error".
TEST(xml_XmlConfig, ReaderErrors) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "XML error 0:0 Error: First Tag not found"},
      {"<other/>", "XML error 0:0 Error: First Tag not found"},
      {"<config>\n<bool", "XML error 2:6 Warning: Unmatched end tag"},
      {"<config><float name=\"f\" description=\"d\"><value data=\"1\" priority=\"0\"/></float></config>",
       "Incompatible XML config"},
      {"<config><bool description=\"d\"><value data=\"1\" priority=\"0\"/></bool></config>",
       "Incompatible XML config"},
      {"<config><bool name=\"b\"><value data=\"1\" priority=\"0\"/></bool></config>",
       "Incompatible XML config"},
      {"<config><bool name=\"b\" description=\"d\"></bool></config>", "Incompatible XML config"},
      {"<config><bool name=\"b\" description=\"d\"><value data=\"1\"/></bool></config>",
       "Incompatible XML config"},
      {"<config></config>", "no error"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
}

}  // namespace
