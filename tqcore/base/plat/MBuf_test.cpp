#include "tqcore/base/plat/MBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tqcore/base/plat/String.h"

namespace {

using Bytes = plat::MBuf<unsigned char>;

Bytes filled(int length, unsigned char value, bool secure = false) {
  std::vector<unsigned char> v(size_t(length), value);
  return Bytes(v.data(), length, secure);
}

TEST(MBuf, AssignKeepsOrReplacesTheBlock) {
  struct Case {
    int current, source, minSize;
    bool kept;
    int length;
  } cases[] = {
      {200, 10, 0, false, 10},   // shrinking a large block below half: new block
      {200, 120, 0, true, 120},  // at least half: kept
      {200, 100, 0, true, 100},  // exactly half: kept
      {100, 10, 0, true, 10},    // a block below 128 is always kept
      {10, 20, 0, false, 20},    // growing: new block
      {10, 4, 8, true, 8},       // minSize sets the length
      {10, 4, 12, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " <- " << c.source << " min " << c.minSize);
    Bytes buf = filled(c.current, 0xAA);
    const unsigned char* before = buf.data();
    Bytes src = filled(c.source, 0x11);
    buf.assign(src, c.minSize);
    EXPECT_EQ(c.length, buf.length());
    EXPECT_EQ(c.kept, buf.data() == before);
    for (int i = 0; i < buf.length(); ++i) {
      // Bytes beyond the source read as zero, never old or uninitialised data.
      ASSERT_EQ(i < c.source ? 0x11 : 0, buf[i]) << "at " << i;
    }
  }
}

TEST(MBuf, SecureBufferWipesWhatItShortens) {
  Bytes secure = filled(100, 0xAA, true);
  Bytes plain = filled(100, 0xAA, false);
  const unsigned char* secureBlock = secure.data();
  const unsigned char* plainBlock = plain.data();
  Bytes src = filled(10, 0x11);
  secure.assign(src);
  plain.assign(src);
  ASSERT_EQ(secureBlock, secure.data());
  ASSERT_EQ(plainBlock, plain.data());
  // The kept block still holds the dropped tail: wiped only when secure.
  EXPECT_EQ(0, secureBlock[50]);
  EXPECT_EQ(0xAA, plainBlock[50]);

  secure.resize(5);
  EXPECT_EQ(0, secureBlock[7]);
  EXPECT_EQ(0x11, secureBlock[4]);
}

TEST(MBuf, MovedSecureBlockStaysSecure) {
  Bytes secret = filled(100, 0xAA, true);
  Bytes plain;
  plain = std::move(secret);
  EXPECT_TRUE(plain.isSecure());
  const unsigned char* block = plain.data();
  plain.resize(10);
  EXPECT_EQ(0, block[50]);  // the dropped tail of the secret is wiped

  Bytes secure(true);
  secure = filled(10, 0x11);
  EXPECT_TRUE(secure.isSecure());  // a plain block does not make it plain
}

TEST(MBuf, EmptyingAndGrowing) {
  Bytes buf = filled(4, 1);
  buf.assign(nullptr, 0, 0);
  EXPECT_EQ(0, buf.length());
  EXPECT_EQ(nullptr, buf.data());

  const unsigned char abc[] = {'a', 'b', 'c'};
  buf.append(abc, 3);
  buf.append(buf.data(), buf.length());  // appending from itself
  buf.resize(8);
  const unsigned char expected[] = {'a', 'b', 'c', 'a', 'b', 'c', 0, 0};
  ASSERT_EQ(8, buf.length());
  EXPECT_EQ(0, memcmp(expected, buf.data(), 8));

  Bytes copy = buf;
  buf.clear();
  EXPECT_EQ(8, copy.length());
  EXPECT_EQ(0, memcmp(expected, copy.data(), 8));
  EXPECT_TRUE(buf.empty());
}

TEST(MBuf, SecureIntArrayFollowsTheSameRules) {
  plat::SecureIntArray ints;
  EXPECT_TRUE(ints.isSecure());
  std::vector<int> big(200, 7);
  ints.assign(big.data(), 200);
  int* block = ints.data();
  std::vector<int> half(100, 9);
  ints.assign(half.data(), 100, 150);
  EXPECT_EQ(block, ints.data());
  EXPECT_EQ(150, ints.length());
  EXPECT_EQ(9, ints[99]);
  EXPECT_EQ(0, ints[100]);
  EXPECT_EQ(0, block[170]);  // wiped tail of the kept block
}

TEST(SecureString, HoldsAndReplacesCopies) {
  plat::SecureString s("secret", 3);
  EXPECT_STREQ("sec", s.str());
  s.assign(nullptr);
  EXPECT_TRUE(s.empty());
  s.adopt(plat::String("pw").release());
  EXPECT_STREQ("pw", s.str());
}

TEST(CStrVector, AddUniqueKeepsOneCopy) {
  plat::CStrVector v;
  v.addUnique("a");
  v.addUnique("b");
  v.addUnique("a");
  v.add("a");
  char text[] = "b";
  v.addUnique(text);
  text[0] = 'z';  // the vector holds copies
  ASSERT_EQ(3u, v.size());
  EXPECT_STREQ("b", v[1]);
  EXPECT_EQ(1, v.find("b"));
  EXPECT_EQ(-1, v.find("z"));
  plat::CStrVector copy = v;
  v.clear();
  EXPECT_EQ(3u, copy.size());
}

}  // namespace
