/*
 * Checks the text form: the escapes and markers of each scalar, two-space indentation of
 * composites, the address and nested-document notes chosen by map keys, the failure text for bytes
 * that do not decode, and that documents nested inside each other share one nesting limit.
 */
#include "libs/hosted/BedText.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedTestUtil.h"
#include "libs/hosted/BedWriter.h"
#include "tqcore/base/plat/Time.h"

namespace hosted {
namespace {

using test::fromHex;

std::string textOfHex(const std::string& hex, const char* type = nullptr) {
  std::vector<uint8_t> bytes = fromHex(hex);
  return BedText(bytes.data(), int(bytes.size()), type).str();
}

BedPtr opaque(const std::string& hex) {
  std::vector<uint8_t> bytes = fromHex(hex);
  return std::make_shared<BedOpaque>(bytes.data(), int(bytes.size()));
}

TEST(BedText, NestedDocumentExample) {
  BedMap map;
  map.set("n", std::make_shared<BedInt>(5));
  // The opaque value holds a whole encoded document, the map a→1. It shows as base64, then as its
  // own text with each line prefixed by four spaces and "# ".
  map.set("any/application-data", opaque("e00102800161" "0101"));
  EXPECT_EQ("{\n"
            "  \"n\" 5\n"
            "  \"any/application-data\" @binary(4AECgAFhAQE=)\n"
            "    # {\n"
            "    #   \"a\" 1\n"
            "    # }\n"
            "}",
            std::string(BedText(map).str()));
}

TEST(BedText, ScalarForms) {
  // Covers every special case of writeQuoted: the four named escapes plus the quote, a two-byte
  // and a four-byte UTF-8 character, a control byte, and '~' as the last character written as
  // itself.
  std::string utf8 = "\t\"\xC3\xA9\\\n\r\x01~\xF0\x9F\x98\x80";
  struct Case {
    BedPtr value;
    std::string text;
  } cases[] = {
      {std::make_shared<BedInt>(-5), "-5"},
      {std::make_shared<BedBool>(true), "@TRUE"},
      {std::make_shared<BedBool>(false), "@FALSE"},
      {std::make_shared<BedTime>(0), "@date-time(1601-01-01T00:00:00.000+00:00)"},
      {std::make_shared<BedTime>(plat::makeTime(2024, 1, 2, 3, 4, 5) + 60000), "@date-time(2024-01-02T03:04:05.006+00:00)"},
      {std::make_shared<BedString>(utf8.c_str()), "\"\\t\\\"\\u00E9\\\\\\n\\r\\u0001~\\u1F600\""},
      // A bad sequence ends the text early.
      {std::make_shared<BedString>("ab\xC3(cd"), "\"ab\""},
      {std::make_shared<BedMap>(), "{\n}"},
      {std::make_shared<BedSeq>(), "[\n]"},
      {std::make_shared<BedUnknown>("\x05\x07", 2), "@unknown(BQc=)"},
      {opaque("c0a80102"), "@binary(wKgBAg==)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, std::string(BedText(*c.value).str()));
  }
}

TEST(BedText, CompositesIndentTheirItems) {
  auto inner = std::make_shared<BedSeq>();
  inner->append(std::make_shared<BedInt>(1));
  inner->append(std::make_shared<BedMap>());
  // An unknown composite of type 5, shown with the type number after "@unknown[".
  auto unknown = std::make_shared<BedUnknown>(5);
  unknown->append(std::make_shared<BedBool>(true));
  BedMap map;
  map.set("s", inner);
  map.set("u", unknown);
  EXPECT_EQ("{\n"
            "  \"s\" [\n"
            "    1\n"
            "    {\n"
            "    }\n"
            "  ]\n"
            "  \"u\" @unknown[5\n"
            "    @TRUE\n"
            "  ]\n"
            "}",
            std::string(BedText(map).str()));
}

TEST(BedText, AddressHints) {
  struct Case {
    std::string hex;
    const char* text;
  } cases[] = {
      {"c0a80102", "@binary(wKgBAg==) # 192.168.1.2"},
      {"20010db8" "0000000000000000000000" "01", "@binary(IAENuAAAAAAAAAAAAAAAAQ==) # 2001:db8:0:0:0:0:0:1"},
      {"c0a8010203", "@binary(wKgBAgM=)"},
  };
  for (const Case& c : cases) {
    BedMap map;
    map.set("any/ip-address", opaque(c.hex));
    EXPECT_EQ(std::string("{\n  \"any/ip-address\" ") + c.text + "\n}", BedText(map).str());
  }
  BedSeq seq;
  seq.append(opaque("c0a80102"));
  // The same four bytes in a sequence have no key to act as a hint, so no address is shown.
  EXPECT_EQ("[\n  @binary(wKgBAg==)\n]", std::string(BedText(seq).str()));
}

TEST(BedText, BadBytesGiveTheFailureText) {
  // The content type is checked before decoding, so "text/plain" gives the failure text even for a
  // valid document.
  EXPECT_EQ("<not BED-encoded data: Unknown Content-Type>", textOfHex("e00100", "text/plain"));
  EXPECT_EQ("{\n}", textOfHex("e00100", nullptr));
  EXPECT_EQ("{\n}", textOfHex("e00100", "application/vnd.tessaly.bed"));
  EXPECT_EQ("<not BED-encoded data: Truncated BED>", textOfHex("e00102"));
  BedMap map;
  map.set("any/application-data", opaque("0101"));
  // The nested bytes are an integer, not a map, so only that value shows the failure text;
  // rendering goes on to "z".
  map.set("z", std::make_shared<BedInt>(1));
  EXPECT_EQ("{\n"
            "  \"any/application-data\" @binary(AQE=)\n"
            "    # <not BED-encoded data: Unexpected BED type>\n"
            "  \"z\" 1\n"
            "}",
            std::string(BedText(map).str()));
}

// A document holding a document holding a document ... each inside an
// "any/application-data" value: the nesting count carries across them, so
// the text stops with a marker instead of recursing without end.
TEST(BedText, NestedDocumentsShareTheNestingLimit) {
  plat::MBuf<unsigned char> bytes = encodeBed(BedMap());
  // Wraps the empty map in 200 layers, each encoded as the opaque value of the next map out.
  for (int i = 0; i < 200; i++) {
    BedMap outer;
    outer.set("any/application-data", std::make_shared<BedOpaque>(bytes.data(), bytes.length()));
    bytes = encodeBed(outer);
  }
  std::string text = BedText(bytes.data(), bytes.length(), nullptr).str();
  EXPECT_NE(std::string::npos, text.find("<not BED-encoded data: Unsupported nesting>"));
  // As in one document, the deepest map sits inside 30 others: 31 braces.
  size_t braces = 0;
  // Counts every '{' in the text, one for each map rendered before the limit was hit.
  for (size_t p = 0; (p = text.find('{', p)) != std::string::npos; p++) braces++;
  EXPECT_EQ(31u, braces);
}

}  // namespace
}  // namespace hosted
