#include "tqcore/base/crypto/RandomBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(os_RandomBytes, FillsTheWholeBuffer) {
  unsigned char a[64] = {}, b[64] = {};
  os::getRandomBytes(a, sizeof(a));
  os::getRandomBytes(b, sizeof(b));
  EXPECT_NE(0, memcmp(a, b, sizeof(a)));
  os::getRandomBytes(nullptr, 0);
}

}  // namespace
