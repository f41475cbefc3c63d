/*
 * Table-driven tests for the StrUtil string helpers and for SmallStr and FixedStr64, which format
 * through the same bounded append. The cases fix the bounded-append rules (stop at size - 1, drop
 * a UTF-8 character cut in two, return the untruncated count), the null-as-empty rules of the
 * helpers, the sign-extending hash, and how each tokeniser moves its cursor through a writable
 * copy of the text.
 */
#include "tqcore/base/plat/StrUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tqcore/base/plat/SmallStr.h"

namespace {

TEST(StrUtil, StrAppendNeverSplitsAUtf8Character) {
  struct Case {
    const char* initial;
    size_t size;
    const char* src;
    int srcLen;
    const char* expected;
  } cases[] = {
      {"ab", 5, "c\xC3\xA9", -1, "abc"},                // 2-byte char does not fit whole
      {"ab", 6, "c\xC3\xA9", -1, "abc\xC3\xA9"},        // fits exactly
      {"", 4, "\xF0\x9F\x98\x80", -1, ""},              // 4-byte char into 3 bytes of room
      {"", 5, "\xF0\x9F\x98\x80xyz", -1, "\xF0\x9F\x98\x80"},
      {"a", 5, "\xE2\x82\xAC\xE2\x82\xAC", -1, "a\xE2\x82\xAC"},
      {"ab", 10, "cdef", 2, "abcd"},                    // srcLen limit
      {"ab", 10, nullptr, -1, "ab"},
      {"ab", 3, "xyz", -1, "ab"},                       // already full
      {"", 4, "abcdef", -1, "abc"},
  };
  // Each case copies initial into a 16-byte array but passes a smaller size, so the append acts as
  // if the array were that size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char buf[16];
    strcpy(buf, c.initial);
    // For {"", 4, F0 9F 98 80}: room is 3, three bytes of the 4-byte character are copied, and the
    // trim removes them, leaving "".
    plat::strAppend(buf, c.size, c.src, c.srcLen);
    EXPECT_STREQ(c.expected, buf);
  }
}

TEST(StrUtil, FormattedAppendsAreBounded) {
  char buf[8] = "ab";
  // The formatted part "\xC3\xA9\xC3\xA9-42" is 7 bytes, so 7 is returned; 2 + 7 exceeds the 7
  // usable bytes, so the text stops after "-", an ASCII byte, and nothing is trimmed.
  EXPECT_EQ(7, plat::strAppendFormat(buf, sizeof(buf), "%s-%d", "\xC3\xA9\xC3\xA9", 42));
  EXPECT_STREQ("ab\xC3\xA9\xC3\xA9-", buf);
  // The array is already full, so nothing is added, yet the vsnprintf count 1 is still returned.
  EXPECT_EQ(1, plat::strAppendFormat(buf, sizeof(buf), "x"));
  EXPECT_STREQ("ab\xC3\xA9\xC3\xA9-", buf);

  char big[256] = "";
  std::string text(300, 'q');
  // The count is the full 300 although only 255 bytes fit in 256.
  EXPECT_EQ(300, plat::bufAppendf(big, "%s", text.c_str()));
  EXPECT_EQ(255u, strlen(big));

  EXPECT_STREQ("65535", plat::SmallStr("%u", 65535u).str());
  // 19 digits are cut to the 15 that fit in 16 bytes.
  EXPECT_STREQ("123456789012345", plat::SmallStr("%s", "1234567890123456789").str());
  plat::FixedStr64 name;
  name.appendFormat("System-%d", 2);
  // "System-2" takes 8 bytes, so 55 of the 100 n's fit, reaching the 63-byte limit.
  name.appendFormat("%s", std::string(100, 'n').c_str());
  EXPECT_EQ(63u, strlen(name.str()));
  EXPECT_EQ(0, strncmp(name.str(), "System-2nnn", 11));
}

TEST(StrUtil, StrAppendCharAppendsOnlyWholeCharacters) {
  struct Case {
    size_t size;
    int32_t cp;
    int count;
    const char* expected;
  } cases[] = {
      {8, 'x', 3, "[xxx"},
      {8, 0xE9, 5, "[\xC3\xA9\xC3\xA9\xC3\xA9"},  // 3 of 5 fit in 7 bytes after "["
      {8, 0x20AC, 2, "[\xE2\x82\xAC\xE2\x82\xAC"},
      {6, 0x1F600, 1, "[\xF0\x9F\x98\x80"},
      {6, 0x1F600, 2, "[\xF0\x9F\x98\x80"},
      {5, 0x1F600, 1, "["},
      {8, 'x', 0, "["},
  };
  // Every case starts from "[", so room is size - 2; at size 6 one 4-byte character fits (1 + 4 =
  // 5), at size 5 it does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char buf[16] = "[";
    plat::strAppendChar(buf, c.size, c.cp, c.count);
    EXPECT_STREQ(c.expected, buf);
  }
}

TEST(StrUtil, StrCopyReturnsTheFullLength) {
  char buf[4];
  // Returns strlen(src) = 6 so callers can detect the cut to "abc".
  EXPECT_EQ(6u, plat::strCopy(buf, sizeof(buf), "abcdef"));
  EXPECT_STREQ("abc", buf);
  // A null source counts as empty: length 0 and dst set to "".
  EXPECT_EQ(0u, plat::strCopy(buf, sizeof(buf), nullptr));
  EXPECT_STREQ("", buf);
}

TEST(StrUtil, NullSafeHelpers) {
  EXPECT_EQ(0u, plat::strLen(nullptr));
  EXPECT_EQ(3u, plat::strLenN("abcdef", 3));
  EXPECT_EQ(6u, plat::strLenN("abcdef", -1));
  EXPECT_EQ(nullptr, plat::strDup(nullptr));
  char* d = plat::strDup("hello", 2);
  EXPECT_STREQ("he", d);
  delete[] d;
  char* m = plat::strDupMalloc("x");
  EXPECT_STREQ("x", m);
  free(m);

  EXPECT_EQ(0, plat::strCmp(nullptr, nullptr));
  // Null sorts before even the empty string.
  EXPECT_LT(plat::strCmp(nullptr, ""), 0);
  EXPECT_GT(plat::strCmp("", nullptr), 0);
  EXPECT_LT(plat::strCmp("a", "b"), 0);

  struct Case {
    const char* s;
    const char* affix;
    bool starts, startsNoCase, ends, endsNoCase;
  } cases[] = {
      {"HelloWorld", "Hello", true, true, false, false},
      {"HelloWorld", "hello", false, true, false, false},
      {"HelloWorld", "WORLD", false, false, false, true},
      {"HelloWorld", "World", false, false, true, true},
      {"HelloWorld", nullptr, true, true, true, true},
      {nullptr, "", true, true, true, true},
      {nullptr, "a", false, false, false, false},
      {"ab", "abc", false, false, false, false},
  };
  // Each row checks all four affix tests; a null affix matches everything, and a null s matches
  // only "".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s ? c.s : "(null)") + " / " + (c.affix ? c.affix : "(null)"));
    EXPECT_EQ(c.starts, plat::strStartsWith(c.s, c.affix));
    EXPECT_EQ(c.startsNoCase, plat::strStartsWithNoCase(c.s, c.affix));
    EXPECT_EQ(c.ends, plat::strEndsWith(c.s, c.affix));
    EXPECT_EQ(c.endsNoCase, plat::strEndsWithNoCase(c.s, c.affix));
  }

  const char* s = "key=value";
  // '=' is at s + 3, so an end of s + 4 includes it and s + 3 excludes it.
  EXPECT_TRUE(plat::strHasCharBefore(s, s + 4, '='));
  EXPECT_FALSE(plat::strHasCharBefore(s, s + 3, '='));
  EXPECT_TRUE(plat::strHasCharBefore(s, nullptr, 'v'));
  EXPECT_FALSE(plat::strHasCharBefore(nullptr, nullptr, 'v'));

  // "=VAL" matches "=val" case-insensitively at offset 3.
  EXPECT_EQ(s + 3, plat::strCaseStr(s, "=VAL"));
  EXPECT_EQ(s, plat::strCaseStr(s, ""));
  EXPECT_EQ(s, plat::strCaseStr(s, nullptr));
  EXPECT_EQ(nullptr, plat::strCaseStr(s, "zz"));
  EXPECT_EQ(nullptr, plat::strCaseStr(static_cast<const char*>(nullptr), "a"));
}

TEST(StrUtil, InPlaceEdits) {
  char a[] = "a-b_c-d";
  plat::strRemoveChars(a, "-_");
  EXPECT_STREQ("abcd", a);

  char b[] = " \t\r\n text \n\t";
  plat::strTrimLeft(b);
  EXPECT_STREQ("text \n\t", b);
  plat::strTrimRight(b);
  EXPECT_STREQ("text", b);
  EXPECT_FALSE(plat::strHasNonBlank(" \t\r\n"));
  EXPECT_FALSE(plat::strHasNonBlank(nullptr));
  EXPECT_TRUE(plat::strHasNonBlank(" x"));

  char c[] = "aZ\xC3\xA9-";
  // The two bytes of "\xC3\xA9" are left alone by the ASCII-only functions.
  plat::strToUpperAscii(c);
  EXPECT_STREQ("AZ\xC3\xA9-", c);
  plat::strToLowerAscii(c);
  EXPECT_STREQ("az\xC3\xA9-", c);
  // Without a setlocale call the program runs in the C locale, where toupper leaves bytes from
  // 0x80 up unchanged.
  plat::strToUpper(c);
  EXPECT_STREQ("AZ\xC3\xA9-", c);

  struct Case {
    const char* in;
    int n;
    const char* out;
  } cases[] = {
      {"abcdef", 2, "ab:cd:ef"}, {"abcdefg", 3, "abc:def:g"}, {"ab", 2, "ab"},
      {"a", 1, "a"},             {"abc", 1, "a:b:c"},          {"abc", 0, "abc"},
      {"", 2, ""},
  };
  // ("abc", 1) needs (3 - 1) / 1 = 2 colons; n = 0 and "" leave the text as it was.
  for (const Case& c : cases) {
    plat::String s(c.in);
    plat::strInsertEvery(s, ':', c.n);
    EXPECT_STREQ(c.out, s.str()) << c.in << " every " << c.n;
  }
}

TEST(StrUtil, HashIsSignExtendingFnv1a) {
  EXPECT_EQ(0xcbf29ce484222325ULL, plat::strHash(""));
  // 'a' is below 0x80, so sign extension changes nothing and the result is plain FNV-1a.
  EXPECT_EQ(0xaf63dc4c8601ec8cULL, plat::strHash("a"));  // plain FNV-1a for ASCII
  // A byte from 0x80 up is mixed in as 0xffffffffffffff80, not 0x80.
  uint64_t signExtended = (0xcbf29ce484222325ULL ^ 0xffffffffffffff80ULL) * 0x100000001b3ULL;
  uint64_t plain = (0xcbf29ce484222325ULL ^ 0x80ULL) * 0x100000001b3ULL;
  // One step from the offset basis with the sign-extended byte, worked out by hand.
  EXPECT_EQ(signExtended, plat::strHash("\x80"));
  EXPECT_NE(plain, plat::strHash("\x80"));
}

// The tokenisers write NULs, so the text is copied into a writable buffer; every tokeniser here
// must leave the cursor null when done.
std::vector<std::string> tokens(const char* text, char* (*next)(char**)) {
  std::vector<char> buf(text, text + strlen(text) + 1);
  char* cursor = buf.data();
  std::vector<std::string> out;
  while (char* t = next(&cursor)) out.push_back(t);
  EXPECT_EQ(nullptr, cursor);
  return out;
}

using Tokens = std::vector<std::string>;

TEST(StrUtil, Tokenisers) {
  EXPECT_EQ((Tokens{"a", "b"}), tokens(",,a,,b,", [](char** c) { return plat::strSep(c, ',', true); }));
  // Without skip each separator ends a token: two leading empty tokens, one between a and b, one
  // after the last comma.
  EXPECT_EQ((Tokens{"", "", "a", "", "b", ""}),
            tokens(",,a,,b,", [](char** c) { return plat::strSep(c, ',', false); }));
  EXPECT_EQ((Tokens{"abc"}), tokens("abc", [](char** c) { return plat::strSep(c, ',', false); }));
  EXPECT_EQ((Tokens{}), tokens(",,,", [](char** c) { return plat::strSep(c, ',', true); }));
  EXPECT_EQ((Tokens{"a", "b", "c"}),
            tokens("a::b::::c", [](char** c) { return plat::strSepStr(c, "::", true); }));
  // Without skip, "::::" is two separators with an empty token between them.
  EXPECT_EQ((Tokens{"a", "b", "", "c"}),
            tokens("a::b::::c", [](char** c) { return plat::strSepStr(c, "::", false); }));

  char text[] = "k1=v1;k2";
  char* cursor = text;
  char delim = 'x';
  // *delimiter reports which byte of the set ended each token, and 0 for the last.
  EXPECT_STREQ("k1", plat::strSepAny(&cursor, "=;", &delim, false));
  EXPECT_EQ('=', delim);
  EXPECT_STREQ("v1", plat::strSepAny(&cursor, "=;", &delim, false));
  EXPECT_EQ(';', delim);
  EXPECT_STREQ("k2", plat::strSepAny(&cursor, "=;", &delim, false));
  EXPECT_EQ(0, delim);
  EXPECT_EQ(nullptr, cursor);
  // Once the cursor is null, further calls return null.
  EXPECT_EQ(nullptr, plat::strSepAny(&cursor, "=;", &delim, false));

  char path[] = "a/b/c";
  cursor = path;
  // The cursor keeps the text before the last '/'.
  EXPECT_STREQ("c", plat::strSplitLast(&cursor, '/'));
  EXPECT_STREQ("a/b", cursor);
  char plain[] = "abc";
  cursor = plain;
  EXPECT_STREQ("abc", plat::strSplitLast(&cursor, '/'));
  EXPECT_EQ(nullptr, cursor);

  // Duplicate "b" collapses, and std::set orders the pieces.
  EXPECT_EQ((std::set<std::string>{"a", "b", "c"}), plat::strSplitToSet("b,a,b,c", ','));
  EXPECT_EQ((std::set<std::string>{"", "a"}), plat::strSplitToSet("a,", ','));
}

TEST(StrUtil, SecretHelpers) {
  unsigned char buf[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(buf + 5, plat::secureZero(buf, 5));
  for (unsigned char b : buf) EXPECT_EQ(0, b);

  EXPECT_TRUE(plat::secureMemEqual("abc", "abd", 0));
  EXPECT_TRUE(plat::secureMemEqual("abc", "abc", 3));
  EXPECT_FALSE(plat::secureMemEqual("abc", "abd", 3));
  // The bytes 0x80 and 0x00 differ, so the ORed difference is nonzero.
  EXPECT_FALSE(plat::secureMemEqual("\x80", "\x00", 1));

  char out[4] = "";
  // n = 4 copies the terminating NUL as well.
  plat::secureCopy(out, "xyz", 4);
  EXPECT_STREQ("xyz", out);
}

}  // namespace
