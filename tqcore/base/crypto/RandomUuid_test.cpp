/*
 * Checks that randomUuid gives 1000 distinct identifiers, each with the version 4 and RFC 4122
 * variant bits set.
 */
#include "tqcore/base/crypto/RandomUuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool isVersion4(const plat::Uuid& id) {
  // The high nibble of byte 6 is the version, 4; the top two bits of byte 8 are the variant,
  // binary 10.
  return (id.bytes()[6] & 0xF0) == 0x40 && (id.bytes()[8] & 0xC0) == 0x80;
}

TEST(Uuid, ThousandRandomIdsAreDistinctVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    plat::Uuid id = crypto::randomUuid();
    ASSERT_TRUE(isVersion4(id)) << id.toString(true).str();
    seen.insert(id.toString(false).str());
  }
  EXPECT_EQ(1000u, seen.size());
}

}  // namespace
