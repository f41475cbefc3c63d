/*
 * Tests the BED decoder and, alongside it, the encoder. Most tests feed hex through decode or
 * decodeError, which build a BedReader on a buffer and call read. Many also check that encodeHex,
 * built on encodeBed, gives back the same bytes, so reader and writer are held to one format.
 * describe turns a decoded tree into a flat string for comparison, including the strings the
 * external encoder prints. The rest cover the "_MaxBedSize" limit (set per test by the MaxBedSize
 * guard), packed times, content types, findBedMapValue, map and sequence accessors, cloneBed and
 * one writer error.
 */
#include "libs/hosted/BedReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "libs/hosted/BedTestUtil.h"
#include "libs/hosted/BedWriter.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {
namespace {

using test::encodeHex;
using test::fromHex;
using test::toHex;

// Reads from a buffer, so with document set, bytes after the root map are refused. Passing a null
// content type means no type check is made.
BedPtr decode(const std::string& hex, bool document = false) {
  std::vector<uint8_t> bytes = fromHex(hex);
  BedReader reader(bytes.data(), int(bytes.size()));
  return reader.read(nullptr, document);
}

// The message of the exception decoding hex throws, "" when none.
std::string decodeError(const std::string& hex, bool document = false, const char* type = nullptr) {
  std::vector<uint8_t> bytes = fromHex(hex);
  try {
    BedReader reader(bytes.data(), int(bytes.size()));
    reader.read(type, document);
  } catch (const plat::Exception& e) {
    return e.str();
  }
  // The empty string stands for success, so a case expecting "" checks that read returned
  // normally.
  return "";
}

// Holds "_MaxBedSize" at a value for one test.
class MaxBedSize {
public:
  // Sets the parameter at level 30, and the destructor unsets it at the same level, so the next
  // test reads the default again. EXPECT_TRUE reports a value the configuration refuses.
  explicit MaxBedSize(const char* value) {
    EXPECT_TRUE(plat::Configuration::global().set("_MaxBedSize", value, 30));
  }
  ~MaxBedSize() { plat::Configuration::global().getIntParam("_MaxBedSize")->unset(30, false); }
};

// The description the independent encoder gives of a value.
std::string describe(const BedValue& v) {
  // The casts are tried in this order. Anything not matched must be a BedUnknown; otherwise the
  // final reference cast throws std::bad_cast.
  BedValue& value = const_cast<BedValue&>(v);
  if (auto* p = dynamic_cast<BedInt*>(&value)) return "i" + std::to_string(p->value());
  if (auto* p = dynamic_cast<BedBool*>(&value)) return p->value() ? "b1" : "b0";
  if (auto* p = dynamic_cast<BedTime*>(&value)) return "t" + std::to_string(p->ticks());
  // Text is shown as hex of its bytes up to the first zero byte, so any byte compares as plain
  // characters against the external encoder's lines.
  if (auto* p = dynamic_cast<BedString*>(&value))
    return "s" + toHex(reinterpret_cast<const uint8_t*>(p->str()), int(strlen(p->str())));
  if (auto* p = dynamic_cast<BedOpaque*>(&value)) return "o" + toHex(p->bytes().data(), p->bytes().length());
  std::string out;
  if (auto* p = dynamic_cast<BedMap*>(&value)) {
    // Entries come out in stored order, each as hex key "=" description, joined by commas. For
    // example, the map a→1 gives "{61=i1}".
    for (const BedMap::Entry& e : *p)
      out += (out.empty() ? "" : ",") + toHex(reinterpret_cast<const uint8_t*>(e.key.str()), int(e.key.length())) +
             "=" + describe(*e.value);
    return "{" + out + "}";
  }
  if (auto* p = dynamic_cast<BedSeq*>(&value)) {
    for (const BedPtr& item : p->items()) out += (out.empty() ? "" : ",") + describe(*item);
    return "[" + out + "]";
  }
  auto& u = dynamic_cast<BedUnknown&>(value);
  // A negative type marks an unknown value kept as raw bytes. Otherwise the type number is
  // followed by the decoded items in brackets.
  if (u.type() < 0) return "u" + toHex(u.raw().data(), u.raw().length());
  for (const BedPtr& item : u.items()) out += (out.empty() ? "" : ",") + describe(*item);
  return "u" + std::to_string(u.type()) + "[" + out + "]";
}

BedPtr str(const char* s) { return std::make_shared<BedString>(s); }
BedPtr num(int64_t v) { return std::make_shared<BedInt>(v); }

// For each case, encoding the value must give exactly hex, and decoding hex must describe like the
// value. The time case adds 6 * 10000 ticks, which is 6 ms, since 10000 ticks make one
// millisecond.
TEST(BedReader, ExamplesEncodeAndDecode) {
  std::string text300(300, 'q');
  std::vector<uint8_t> bytes3 = {1, 2, 3};
  std::vector<uint8_t> bytes70000(70000, 7);
  auto seqOfX = [] {
    auto seq = std::make_shared<BedSeq>();
    seq->append(str("x"));
    seq->append(str("x"));
    return seq;
  };
  auto mapA1 = [] {
    auto map = std::make_shared<BedMap>();
    map->set("a", num(1));
    return map;
  };
  struct Case {
    BedPtr value;
    std::string hex;
  } cases[] = {
      {num(1), "0101"},
      {num(-1), "01ff"},
      {num(300), "21012c"},
      {num(int64_t(1) << 31), "610000000080000000"},
      {std::make_shared<BedBool>(true), "0301"},
      {std::make_shared<BedBool>(false), "0300"},
      {str("a"), "800161"},
      {str(text300.c_str()), "a0012c" + toHex(reinterpret_cast<const uint8_t*>(text300.data()), 300)},
      {std::make_shared<BedOpaque>(bytes3.data(), 3), "8103010203"},
      {std::make_shared<BedOpaque>(bytes70000.data(), 70000), "c100011170" + toHex(bytes70000.data(), 70000)},
      {mapA1(), "e00102800161" "0101"},
      {seqOfX(), "e1010280017800" "00"},
      {std::make_shared<BedTime>(plat::makeTime(2024, 1, 2, 3, 4, 5) + 6 * 10000), "6203f4088620a03000"},
  };
  // Only the first 40 hex digits go into the trace, so a failure does not print the 140000 digits
  // of the large opaque case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex.substr(0, 40));
    EXPECT_EQ(c.hex, encodeHex(*c.value));
    BedPtr back = decode(c.hex);
    EXPECT_EQ(describe(*c.value), describe(*back));
  }
}

// The cases come in pairs on either side of each signed width. For example, 127 fits one byte
// while 128 needs two (0x0080), and -128 fits one while -129 needs two.
TEST(BedReader, WidthsAreTheSmallestThatHold) {
  struct Case {
    int64_t value;
    std::string hex;
  } ints[] = {
      {127, "017f"},          {128, "210080"},         {-128, "0180"},
      {-129, "21ff7f"},       {32767, "217fff"},       {32768, "4100008000"},
      {-32768, "218000"},     {-32769, "41ffff7fff"},  {2147483647, "417fffffff"},
      {2147483648LL, "610000000080000000"},
  };
  for (const Case& c : ints) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.hex, encodeHex(BedInt(c.value)));
    EXPECT_EQ(c.value, decode(c.hex)->asInt().value());
  }
  // Text lengths: 255 takes one length byte, 256 two, 65536 four.
  EXPECT_EQ("80ff", encodeHex(BedString(std::string(255, 'a').c_str())).substr(0, 4));
  EXPECT_EQ("a00100", encodeHex(BedString(std::string(256, 'a').c_str())).substr(0, 6));
  EXPECT_EQ("c000010000", encodeHex(BedString(std::string(65536, 'a').c_str())).substr(0, 10));
}

TEST(BedReader, RepeatedTextsAreBackReferences) {
  BedMap map;
  map.set("k", str("v"));
  map.set("v", str("k"));
  auto seq = std::make_shared<BedSeq>();
  // Appends 257 distinct texts, "0" through "256", which push the table past 256 entries. The
  // repeated "256" then needs the wider back-reference.
  for (int i = 0; i < 257; i++) seq->append(str(std::to_string(i).c_str()));
  seq->append(str("256"));
  map.set("s", seq);
  std::string hex = encodeHex(map);
  // "v" as a key and "k" as a value refer back to entries 1 and 0.
  EXPECT_EQ("e00106" "80016b" "800176" "0001" "0000", hex.substr(0, 26));
  // Entry 259 ("256", after k, v, s and "0".."255") takes a two-byte index.
  EXPECT_EQ("200103", hex.substr(hex.size() - 6));
  // Decoded with document set, since the root is a map.
  EXPECT_EQ(describe(map), describe(*decode(hex, true)));
}

TEST(BedReader, IndependentEncoderTreesRoundTrip) {
  // Reads the script's standard output. Each line holds hex, a space, and the description describe
  // must reproduce. Re-encoding must also give the same hex, so both directions are checked
  // against a separate implementation.
  FILE* pipe = popen("python3 " HOSTED_TESTDATA "/bed_encode.py 200 2024", "r");
  ASSERT_TRUE(pipe);
  std::string line;
  int trees = 0;
  // Collects characters until a newline, then handles the finished line and clears it for the
  // next.
  for (int c; (c = fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    size_t space = line.find(' ');
    std::string hex = line.substr(0, space);
    SCOPED_TRACE(line.substr(0, 200));
    BedPtr root = decode(hex, true);
    EXPECT_EQ(line.substr(space + 1), describe(*root));
    EXPECT_EQ(hex, encodeHex(*root));
    trees++;
    line.clear();
  }
  // A zero pclose status means the script exited with 0. The tree count confirms every one of the
  // 200 lines was handled.
  EXPECT_EQ(0, pclose(pipe));
  EXPECT_EQ(200, trees);
}

// Kinds the reader does not know still decode, as BedUnknown, and re-encode to exactly their
// input. Type -1 marks values kept as raw bytes; 5 marks a composite whose items are decoded.
TEST(BedReader, UnknownKindsAreKeptAndWrittenBack) {
  struct Case {
    std::string hex;
    int type;
  } cases[] = {
      {"23" "0001", -1},         // a boolean of two bytes
      {"42" "00000001", -1},     // a time of four bytes
      {"05" "07", -1},           // an unknown tag
      {"82" "03" "010203", -1},  // an unknown variable subtype
      {"e5" "0102" "0101" "800161", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    BedPtr value = decode(c.hex);
    auto* unknown = dynamic_cast<BedUnknown*>(value.get());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(c.type, unknown->type());
    EXPECT_EQ(c.hex, encodeHex(*value));
  }
}

TEST(BedReader, DecodingErrors) {
  // Each "e10101" is a one-item sequence holding the next. With the integer at the bottom, 31 such
  // levels decode, while a 32nd level gives "Unsupported nesting".
  std::string nested31, nested32;
  for (int i = 0; i < 31; i++) nested31 += "e10101";
  nested32 = nested31 + "e10101";
  struct Case {
    std::string hex;
    bool document;
    std::string error;
  } cases[] = {
      {"e00102800161" "0101", true, ""},
      {"e00102800161" "0101" "00", true, "Trailing bytes after BED"},
      {"e00102800161", true, "Truncated BED"},
      {"e00103800161" "0101", false, "BED map bad length"},
      {"e00104800161" "0101" "0000" "0102", false, "BED decode error"},  // key a twice
      {"e001020101" "0101", false, "Unexpected BED type"},                 // a key that is no text
      {"e08001" "00", false, "Unexpected BED type"},                       // a count that is no integer
      {"e1" "0101" "0101", true, "Unexpected BED type"},                           // a root that is no map
      {"e1" "0101" "0101", false, ""},
      {nested31 + "0101", false, ""},
      {nested32 + "0101", false, "Unsupported nesting"},
      {"0302", false, "BED decode error"},
      {"0000", false, "BED decode error"},      // no text to refer back to
      {"8002c328", false, "BED decode error"},  // not UTF-8
      {"e1" "61" "0000000010000000", false, "BED composite bad length"},
      {"e1" "01ff", false, "BED composite bad length"},
      {"e1" "41" "00200000", false, "BED composite bad length"},  // 2^21 items need 16 MiB
      {"c0" "01000000", false, "BED variable data too large"},
      {"c1" "00010000", false, "Truncated BED"},
  };
  // A case expecting "" must decode without any exception.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex.substr(0, 60));
    EXPECT_EQ(c.error, decodeError(c.hex, c.document));
  }
}

// The type name tells BED errors apart from other plat::Exception kinds.
TEST(BedReader, ErrorsAreHostedBedExceptions) {
  std::vector<uint8_t> bytes = fromHex("0302");
  BedReader reader(bytes.data(), 2);
  try {
    reader.read(nullptr, false);
    FAIL();
  } catch (const BedException& e) {
    EXPECT_STREQ("HostedBED", e.typeName());
  }
}

TEST(BedReader, SizeLimitCountsFromTheReaderStart) {
  MaxBedSize limit("10");
  // The limit is 10 bytes. The first value is a 2-byte header plus 9 bytes, 11 in all, and is
  // refused. The second is 2 plus 7, 9 bytes, and is accepted.
  EXPECT_EQ("BED variable data too large", decodeError("8009" + std::string(18, '6')));
  EXPECT_EQ("", decodeError("8007" + std::string(14, '6')));
  // A reader on a stream counts from the stream's position when made.
  std::vector<uint8_t> bytes = fromHex("ffffffffff" "8007" + std::string(14, '6'));
  rdr::MemInStream in(bytes.data(), int(bytes.size()));
  // After skipping the five leading bytes, the value's 9 bytes fit the limit of 10. Counted from
  // byte 0 of the buffer they would reach 14 and be refused.
  in.skip(5);
  BedReader reader(&in);
  // Byte 0x66 is 'f', so the seven text bytes read "fffffff".
  EXPECT_STREQ("fffffff", reader.read(nullptr, false)->asString().text());
}

TEST(BedReader, DefaultLimitRefusesSixteenMebibytes) {
  // The header declares 0x01000000 = 16777216 bytes, and all are present. The value is still
  // refused because it reaches the default 16 MiB limit.
  std::vector<uint8_t> bytes = fromHex("c0" "01000000");
  bytes.resize(bytes.size() + 16777216, 'a');
  BedReader reader(bytes.data(), int(bytes.size()));
  EXPECT_THROW(reader.read(nullptr, false), BedException);
}

TEST(BedReader, TimesWithOffsetsAndBadFields) {
  auto packed = [](uint64_t year, uint64_t month, uint64_t day, uint64_t hour, uint64_t ms, int offset) {
    // Packs the fields at bits 47, 43, 38, 33 and 11, with the offset as its low 11 bits in two's
    // complement. The byte swap reverses the host order before hex encoding.
    uint64_t v = year << 47 | month << 43 | day << 38 | hour << 33 | ms << 11 | (uint64_t(offset) & 0x7ff);
    return "62" + toHex(reinterpret_cast<const uint8_t*>(&(v = __builtin_bswap64(v))), 8);
  };
  // Hour 10 with offset 60 decodes to 09:00 and with offset -60 to 11:00, so the offset in minutes
  // is subtracted to reach UTC.
  EXPECT_EQ(plat::makeTime(2024, 5, 6, 9, 0, 0), decode(packed(2024, 5, 6, 10, 0, 60))->asTime().ticks());
  EXPECT_EQ(plat::makeTime(2024, 5, 6, 11, 0, 0), decode(packed(2024, 5, 6, 10, 0, -60))->asTime().ticks());
  // A millisecond field of 1000, month 13 and 29 February of a non-leap year are each refused.
  EXPECT_EQ("BED decode error", decodeError(packed(2024, 5, 6, 10, 1000, 0)));
  EXPECT_EQ("BED decode error", decodeError(packed(2024, 13, 6, 10, 0, 0)));
  EXPECT_EQ("BED decode error", decodeError(packed(2023, 2, 29, 10, 0, 0)));
  EXPECT_EQ("BED decode error", decodeError("62" "20" "00000000000000"));  // top bits set
  // A millisecond before 1601 (negative ticks) keeps its place in the second.
  int64_t early = plat::makeTime(1600, 12, 31, 23, 59, 59) + 5 * 10000;
  EXPECT_EQ(early, decode(encodeHex(BedTime(early)))->asTime().ticks());
}

TEST(BedReader, ContentTypes) {
  // "e00100" is a map with a count of 0, the smallest valid document.
  const std::string doc = "e00100";
  EXPECT_EQ("", decodeError(doc, true, "application/vnd.tessaly.bed"));
  EXPECT_EQ("", decodeError(doc, true, " \tAPPLICATION/OCTET-STREAM\r\n"));
  // Only surrounding blanks and letter case are ignored, so a parameter after the type is refused.
  EXPECT_EQ("Unknown Content-Type", decodeError(doc, true, "application/octet-stream; x=1"));
  EXPECT_EQ("Unknown Content-Type", decodeError(doc, true, "application/json"));
  // The type is checked before any byte is read.
  EXPECT_EQ("Unknown Content-Type", decodeError("", true, "text/plain"));
}

TEST(BedReader, FindMapValueGivesTheEncodedBytes) {
  // The value under "b" starts at byte 15: 3 bytes of map header, 3 for "a", 6 for the first
  // sequence and 3 for "b". Its item "0001" refers back to "x", entry 1 of the table.
  std::string hex = "e00104" "800161" "e10101800178" "800162" "e10101" "0001";
  std::vector<uint8_t> bytes = fromHex(hex);
  const uint8_t* start = nullptr;
  int length = 0;
  findBedMapValue(bytes.data(), int(bytes.size()), "b", &start, &length);
  EXPECT_EQ(bytes.data() + 15, start);
  EXPECT_EQ("e101010001", toHex(start, length));  // back-references stay as written
  struct Case {
    std::string hex;
    const char* key;
    std::string error;
  } errors[] = {
      {"e1" "00", "a", "BED data not a map"},
      {"e0" "01ff", "a", "BED decode error"},
      {"e0" "0103", "a", "BED decode error"},
      {hex, "c", "BED key 'c' not found"},
      {"e0" "0102" "800161", "a", "End of in-memory input stream"},
  };
  // In the last case, input that ends inside the value passes the stream's own end-of-input
  // message on, instead of "Truncated BED".
  for (const Case& c : errors) {
    SCOPED_TRACE(c.hex);
    std::vector<uint8_t> b = fromHex(c.hex);
    try {
      findBedMapValue(b.data(), int(b.size()), c.key, &start, &length);
      ADD_FAILURE();
    } catch (const plat::Exception& e) {
      EXPECT_EQ(c.error, e.str());
    }
  }
}

TEST(BedReader, MapAndSequenceAccess) {
  BedMap map;
  BedPtr one = num(1);
  map.set("a", one);
  map.set("b", num(2));
  // Setting an existing key replaces its value in place. "a" stays first, the map keeps two
  // entries, and the local handle becomes the only owner of the old value.
  map.set("a", num(3));
  ASSERT_EQ(2u, map.size());
  EXPECT_EQ("a", std::string(map.begin()->key.str()));
  EXPECT_EQ(3, map.get("a")->asInt().value());
  EXPECT_EQ(1, one.use_count());
  EXPECT_EQ(map.end(), map.find("z"));
  try {
    map.get("z");
    FAIL();
  } catch (const BedException& e) {
    EXPECT_STREQ("BED key 'z' not found", e.str());
  }
  // A null value is stored but get refuses it, just as it refuses a missing key.
  map.set("e", BedPtr());
  EXPECT_THROW(map.get("e"), BedException);
  EXPECT_THROW(map.get("a")->asString(), BedBadType);

  BedSeq seq;
  seq.append(num(7));
  EXPECT_EQ(7, seq.at(0)->asInt().value());
  // at checks both ends, so -1 and the size both throw.
  EXPECT_THROW(seq.at(-1), BedException);
  EXPECT_THROW(seq.at(1), BedException);
}

TEST(BedReader, CloneIsIndependent) {
  auto map = std::make_shared<BedMap>();
  map->set("a", str("x"));
  BedPtr copy = cloneBed(map);
  // Changing the original after the clone leaves the copy's "x", because cloneBed encodes and
  // decodes instead of sharing nodes.
  map->set("a", num(1));
  EXPECT_STREQ("x", copy->asMap().get("a")->asString().text());
}

TEST(BedWriter, NegativeLengthWritesNothing) {
  rdr::MemOutStream out;
  BedWriter writer(&out);
  try {
    writer.writeVariable(1, -1, nullptr);
    FAIL();
  } catch (const BedException& e) {
    EXPECT_STREQ("BED value bad length", e.str());
  }
  // The negative length throws before any byte is written, so the stream stays empty.
  EXPECT_EQ(0, out.length());
}

}  // namespace
}  // namespace hosted
