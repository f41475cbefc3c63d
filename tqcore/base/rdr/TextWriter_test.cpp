/*
 * Checks through a MemOutStream that the written text always reads as a C string of length()
 * bytes. It covers short writes, embedded 0 bytes, UTF-8 characters, formats longer than the free
 * room and a stream that cannot grow enough.
 */
#include "tqcore/base/rdr/TextWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/rdr/MemOutStream.h"

namespace {

const char* text(rdr::MemOutStream& m) { return reinterpret_cast<const char*>(m.data()); }

TEST(TextWriter, KeepsATerminatorAfterTheText) {
  rdr::MemOutStream m(4);
  rdr::TextWriter w(&m);
  w.write("abc");
  EXPECT_EQ(3, m.length());
  EXPECT_STREQ("abc", text(m));
  // write stops at len (2 of "defgh") and at an embedded 0 (only "x" of "x\0y").
  w.write("defgh", 2).write(std::string("x\0y", 3).c_str(), 3);
  EXPECT_STREQ("abcdex", text(m));
  EXPECT_EQ(6, m.length());
  w.writeChar('-', 3).writeChar(0x20ac, 2);
  EXPECT_STREQ("abcdex---\xe2\x82\xac\xe2\x82\xac", text(m));
}

TEST(TextWriter, FormatLongerThanTheFreeRoom) {
  rdr::MemOutStream m(8);
  rdr::TextWriter w(&m);
  std::string big(5000, 'w');
  w.format("[%s|%d]", big.c_str(), -17);
  std::string expected = "[" + big + "|-17]";
  EXPECT_EQ(expected, text(m));
  EXPECT_EQ(int(expected.size()), m.length());
  w.format("%s", "");
  w.format("%c%c", 'o', 'k');
  EXPECT_EQ(expected + "ok", text(m));

  rdr::MemOutStream bounded(-1, 10);
  rdr::TextWriter bw(&bounded);
  EXPECT_THROW(bw.format("%s", big.c_str()), rdr::OutStreamFull);
}

}  // namespace
