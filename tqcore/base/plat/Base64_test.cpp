/*
 * Checks plat::base64Encode and plat::base64Decode against fixed tables and random data. Encoding
 * is checked in both alphabets. Decoding is checked to accept either alphabet with or without
 * padding, and to refuse malformed or null text while leaving the output buffer as it was. A
 * seeded random round trip covers many lengths in both alphabets. Two helpers convert between
 * std::string and the unsigned-byte pointer and buffer types the codec takes.
 */
#include "tqcore/base/plat/Base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Reinterprets the string's own storage without copying, so the pointer is valid only while s is
// alive and unchanged.
const unsigned char* bytesOf(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

std::string asString(const plat::MBuf<unsigned char>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), size_t(b.length()));
}

// Each row gives the bytes, then the standard text, then the URL-safe text; "\xFB\xFF" is the row
// whose output uses the two characters where the alphabets differ.
TEST(Base64, EncodesInBothAlphabets) {
  struct Case {
    std::string bytes;
    const char* standard;
    const char* urlSafe;
  } cases[] = {
      {"", "", ""},
      {"a", "YQ==", "YQ"},
      {"ab", "YWI=", "YWI"},
      {"abc", "YWJj", "YWJj"},
      {"abcd", "YWJjZA==", "YWJjZA"},
      {"\xFB\xFF", "+/8=", "-_8"},
      {std::string("\0\0\0", 3), "AAAA", "AAAA"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.standard, plat::base64Encode(bytesOf(c.bytes), int(c.bytes.size()), false).str());
    EXPECT_STREQ(c.urlSafe, plat::base64Encode(bytesOf(c.bytes), int(c.bytes.size()), true).str());
  }
}

TEST(Base64, DecodeAcceptsBothAlphabetsAndOptionalPadding) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"YWI=", "ab"},      {"YWI", "ab"},         {"YQ==", "a"},      {"YQ", "a"},
      {"YWJj", "abc"},     {"-_8", "\xFB\xFF"},   {"+/8=", "\xFB\xFF"}, {"-/8", "\xFB\xFF"},
      {"", ""},            {"YR", "a"},  // leftover bits of the partial byte are dropped
  };
  for (const Case& c : cases) {
    plat::MBuf<unsigned char> out;
    ASSERT_TRUE(plat::base64Decode(c.text, out)) << c.text;
    EXPECT_EQ(c.bytes, asString(out)) << c.text;
  }
}

TEST(Base64, DecodeRefusesBadTextAndLeavesOutputAlone) {
  // The final nullptr entry checks that null text is refused, and the loop prints it as "(null)"
  // because streaming a null char pointer is not allowed.
  const char* bad[] = {"YWJjZ", "YW=I", "Y===", "YWI=x", "YWJjZ===", "YWJj=", "YW==YQ==",
                       "YW I", "YWI\xC3\xA9", "YWJj\n", "YQ=", "YWI==", nullptr};
  for (const char* text : bad) {
    // The buffer is preloaded with "keep" so a failed decode that wrote anything, or cleared the
    // buffer, shows up as a mismatch.
    plat::MBuf<unsigned char> out(bytesOf("keep"), 4);
    EXPECT_FALSE(plat::base64Decode(text, out)) << (text ? text : "(null)");
    EXPECT_EQ("keep", asString(out)) << (text ? text : "(null)");
  }
}

TEST(Base64, RandomBytesRoundTrip) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; round++) {
    // The fixed seed makes every run reproducible, and lengths 0 to 39 cover every remainder
    // modulo 3, so every padding case is exercised.
    std::string bytes(rng() % 40, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    for (bool urlSafe : {false, true}) {
      plat::String text = plat::base64Encode(bytesOf(bytes), int(bytes.size()), urlSafe);
      plat::MBuf<unsigned char> out(true);
      ASSERT_TRUE(plat::base64Decode(text.str(), out)) << text.str();
      EXPECT_EQ(bytes, asString(out)) << text.str();
    }
  }
}

}  // namespace
