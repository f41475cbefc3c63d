/*
 * Tests the file streams end to end inside a temporary directory. One test writes, appends and
 * reads the data back. Another opens missing files with and without FlagNoThrow. Another checks
 * that "-" maps to the standard streams without closing them. The last checks that a transacted
 * stream leaves the target alone unless it is committed, and keeps the target's permission bits.
 */
#include "tqcore/base/rdr/FileOutStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/rdr/FileInStream.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

TEST(FileStreams, WriteThenReadBack) {
  testsupport::TempDir dir;
  std::string path = dir.file("data");
  std::string big(40000, 'b');
  {
    rdr::FileOutStream out(path.c_str());
    out.writeU32(0xdeadbeef);
    out.writeString(big.c_str());
    out.writeShortString("end");
  }
  {
    // FlagAppend keeps the first block, so the '!' lands after "end".
    rdr::FileOutStream out(path.c_str(), plat::FilePtr::FlagAppend);
    out.writeU8('!');
  }
  rdr::FileInStream in(path.c_str());
  EXPECT_FALSE(in.isRewindable());
  EXPECT_EQ(0xdeadbeefu, in.readU32());
  plat::String s;
  in.readString(s);
  EXPECT_EQ(big, s.str());
  in.readShortString(s);
  EXPECT_STREQ("end", s.str());
  EXPECT_EQ('!', in.readU8());
  // Reading past the last byte throws EndOfStream with the text "End of file".
  try {
    in.readU8();
    FAIL() << "read past the end of the file";
  } catch (const rdr::EndOfStream& e) {
    EXPECT_STREQ("End of file", e.str());
  }
}

TEST(FileStreams, OpenFailures) {
  testsupport::TempDir dir;
  std::string path = dir.file("nope/x");
  try {
    rdr::FileInStream in(path.c_str());
    FAIL() << "opened a missing file";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ("Error opening \"" + path + "\": No such file or directory (2)", std::string(e.str()));
  }
  EXPECT_THROW(rdr::FileOutStream out(path.c_str()), plat::SystemException);
  // FlagNoThrow leaves the stream with no file, and a later read throws EndOfStream.
  rdr::FileInStream quiet(path.c_str(), plat::FilePtr::FlagNoThrow);
  EXPECT_EQ(nullptr, quiet.getFile());
  EXPECT_THROW(quiet.readU8(), rdr::EndOfStream);
}

TEST(FileStreams, DashMeansTheStandardStreamsHeldNotOwned) {
  {
    rdr::FileInStream in("-");
    EXPECT_EQ(stdin, in.getFile());
    rdr::FileOutStream out("-");
    EXPECT_EQ(stdout, out.getFile());
  }
  // fcntl F_GETFD returns -1 on a closed descriptor, so this check shows that the unowned standard
  // streams survived both destructors.
  EXPECT_NE(-1, fcntl(fileno(stdout), F_GETFD)) << "standard output still open";
  EXPECT_NE(-1, fcntl(fileno(stdin), F_GETFD));
}

TEST(TransactedFileOutStream, CommitPublishesAndAbandonLeavesTarget) {
  testsupport::TempDir dir;
  std::string target = dir.file("settings");
  writeFile(target, "old");
  // The 0600 mode is checked again after commit, so the replacement has to carry it over.
  ASSERT_EQ(0, chmod(target.c_str(), 0600));
  {
    rdr::TransactedFileOutStream out(target.c_str());
    out.writeBytes("half", 4);
    out.flush();
    // At the end of this scope, one block has been flushed to the temporary file and another is
    // still pending, and there has been no commit.
    std::string more(30000, 'm');  // and more pending in the buffer
    out.writeBytes(more.data(), int(more.size()));
  }
  EXPECT_EQ("old", readFile(target));
  EXPECT_NE(0, access((target + ".tmp").c_str(), F_OK));

  {
    rdr::TransactedFileOutStream out(target.c_str());
    out.writeBytes("new", 3);
    // Before commit, writes reach only the temporary file.
    EXPECT_EQ("old", readFile(target));
    out.commit();
  }
  EXPECT_EQ("new", readFile(target));
  struct stat st;
  ASSERT_EQ(0, stat(target.c_str(), &st));
  EXPECT_EQ(0600, st.st_mode & 07777);
  EXPECT_NE(0, access((target + ".tmp").c_str(), F_OK));
}

}  // namespace
