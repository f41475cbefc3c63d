/*
 * Checks the Uuid text forms, fromBytes forcing the version and variant bits, strict parsing that
 * leaves the value unchanged on failure, and the set text in byte order.
 */
#include "tqcore/base/plat/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testsupport/Expect.h"
#include "tqcore/base/plat/Exception.h"

namespace {

TEST(Uuid, TextFormsAndFromBytes) {
  const uint8_t raw[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  plat::Uuid id = plat::Uuid::nil();
  id.fromBytes(raw);
  // fromBytes turned byte 6 from 0x66 into 0x46, so the third group reads 4677; byte 8, 0x88,
  // already has the variant bits.
  EXPECT_STREQ("00112233-4455-4677-8899-aabbccddeeff", id.toString(true).str());
  EXPECT_STREQ("00112233445546778899aabbccddeeff", id.toString(false).str());
}

TEST(Uuid, ParseTable) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"00112233-4455-6677-8899-aabbccddeeff", true},
      {"00112233445566778899AABBCCDDEEFF", true},
      {"00112233-4455-6677-8899-aabbccddeef", false},
      {"00112233-4455-6677-8899-aabbccddeeff0", false},
      {"00112233445566778899AABBCCDDEEF", false},
      {"00112233445566778899AABBCCDDEEFF0", false},
      {"-0-0-1-1-2-2-3-3-4-4-5-5-6-6-7-7", false},
      {"-00-11-22-33-44-55-66-77-88-99-aa-bb-cc-dd-ee-ff", true},
      {"00112233--4455-6677-8899-aabbccddeeff", false},
      {"0011223g445566778899aabbccddeeff", false},
      {"001122334455667788 9aabbccddeeff", false},
      {"", false},
  };
  for (const auto& c : cases) {
    plat::Uuid id = plat::Uuid::nil();
    // Kept so that a failed parse can be shown to leave the all-zero value as it was.
    std::string before = id.toString(false).str();
    EXPECT_EQ(c.ok, id.tryParse(c.text)) << c.text;
    // tryParse sets no version bits, so 6677 survives, and upper-case input comes back in lower
    // case.
    if (c.ok) EXPECT_STREQ("00112233445566778899aabbccddeeff", id.toString(false).str()) << c.text;
    else EXPECT_EQ(before, id.toString(false).str()) << c.text;
  }
  plat::Uuid id = plat::Uuid::nil();
  testsupport::expectThrowWith<plat::Exception>([&] { id.parse("nope"); }, "Invalid Uuid 'nope'");
}

TEST(Uuid, SetTextRoundTripsInByteOrder) {
  std::set<plat::Uuid> set;
  // Given out of order, the two come back sorted by memcmp, the dashless one now written with
  // dashes.
  plat::uuidSetFromString("ffffffff-0000-0000-0000-000000000000,00000000000000000000000000000001", set);
  ASSERT_EQ(2u, set.size());
  EXPECT_STREQ("00000000-0000-0000-0000-000000000001,ffffffff-0000-0000-0000-000000000000",
               plat::uuidSetToString(set).str());

  plat::uuidSetFromString("", set);
  EXPECT_TRUE(set.empty());
  EXPECT_STREQ("", plat::uuidSetToString(set).str());
  // A non-empty set before the null text shows that null still empties it.
  set.insert(plat::Uuid::nil());
  plat::uuidSetFromString(nullptr, set);
  EXPECT_TRUE(set.empty());
  // The trailing comma leaves an empty last piece, which throws.
  EXPECT_THROW(plat::uuidSetFromString("00000000000000000000000000000001,", set), plat::Exception);
}

}  // namespace
