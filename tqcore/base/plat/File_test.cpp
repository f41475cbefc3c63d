/*
 * Tests the File.h path and stream functions and FilePtr. Each test works in a fresh TempDir and
 * sets contents through writeFile and readFile. The lock test forks a child and uses two pipes to
 * order the steps between the processes. The close-error test captures the "FilePtr" log source to
 * check what the destructor logs.
 */
#include "tqcore/base/plat/File.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/LogSrc.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// lstat reports a symbolic link's own mode rather than its target's. The 07777 mask keeps the
// permission bits plus the setuid, setgid and sticky bits.
mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

// Builds the text that the tests expect from SystemException::str: the prefix, then ": ", the
// strerror text, and the number in parentheses.
std::string systemText(const std::string& prefix, int err) {
  return prefix + ": " + strerror(err) + " (" + std::to_string(err) + ")";
}

// The uid of "nobody" when this process may give files away, else -1.
uid_t otherUser() {
  // Changing a file's owner needs root, so without root the other-user checks are skipped.
  struct passwd* pw = getpwnam("nobody");
  return geteuid() == 0 && pw ? pw->pw_uid : uid_t(-1);
}

// Each file holds its own name, so its content shows where it came from after rotation. With a
// count of 3, the old "log.bak3" content is dropped and no log.bak4 appears.
TEST(FileRotate, RenamesTheWholeChainOldestFirst) {
  TempDir dir;
  std::string log = dir.file("log");
  for (const char* name : {"log", "log.bak", "log.bak1", "log.bak2", "log.bak3"})
    writeFile(dir.file(name), name);

  EXPECT_TRUE(plat::fileRotate(log.c_str(), ".bak", 3));

  EXPECT_FALSE(plat::pathExists(log.c_str()));
  EXPECT_EQ("log", readFile(dir.file("log.bak")));
  EXPECT_EQ("log.bak", readFile(dir.file("log.bak1")));
  EXPECT_EQ("log.bak1", readFile(dir.file("log.bak2")));
  EXPECT_EQ("log.bak2", readFile(dir.file("log.bak3")));
  EXPECT_FALSE(plat::pathExists(dir.file("log.bak4").c_str()));
}

// A count of 0 keeps a single backup: "log" replaces log.old. The second call fails because the
// base file no longer exists.
TEST(FileRotate, CountZeroReplacesTheBackupAndAMissingBaseFails) {
  TempDir dir;
  std::string log = dir.file("log");
  writeFile(log, "new");
  writeFile(dir.file("log.old"), "old");
  EXPECT_TRUE(plat::fileRotate(log.c_str(), ".old", 0));
  EXPECT_EQ("new", readFile(dir.file("log.old")));
  EXPECT_FALSE(plat::pathExists(dir.file("log.old1").c_str()));
  EXPECT_FALSE(plat::fileRotate(log.c_str(), ".old", 0));
}

// The child signals through the ready pipe once it holds the lock, then blocks on the release pipe
// until the parent closes its write end.
TEST(FileLock, FailsWhileAChildHoldsItAndSucceedsAfterItExits) {
  TempDir dir;
  std::string path = dir.file("lock");
  writeFile(path, "x");
  int ready[2], release[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(release));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each process closes the pipe ends it does not use. This way the child's read on release sees
    // end of file as soon as the parent closes release[1].
    close(ready[0]);
    close(release[1]);
    FILE* f = fopen(path.c_str(), "r+");
    // 'l' means the child locked the file and 'e' means the fopen or the lock failed. The parent
    // asserts 'l' before it tries the lock itself.
    char c = f && plat::fileLock(f, false) ? 'l' : 'e';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(release[0], &c, 1) < 0) _exit(2);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  ASSERT_EQ('l', c);

  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeReadWrite);
  // With false, the call returns false while another process holds the lock instead of waiting for
  // it.
  EXPECT_FALSE(plat::fileLock(f, false));

  // Closing the last write end makes the child's read return 0, so the child exits.
  close(release[1]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The lock succeeds once the child has exited, because the child's lock ended with its process.
  EXPECT_TRUE(plat::fileLock(f, false));
  plat::fileUnlock(f);
  close(ready[0]);
}

// A size equal to the limit is accepted, and one byte over is refused with both numbers in the
// text. The empty-file error is matched on its first 26 characters, "Reading from file failed: ".
TEST(FileReadAll, ReadsTheWholeFileAndRefusesLargeOrEmptyOnes) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "0123456789");
  {
    plat::FilePtr f(path.c_str(), plat::FilePtr::ModeRead);
    plat::MBuf<unsigned char> data = plat::fileReadAll(f, 10);
    EXPECT_EQ("0123456789", std::string(data.begin(), data.end()));
  }
  try {
    plat::FilePtr f(path.c_str(), plat::FilePtr::ModeRead);
    plat::fileReadAll(f, 9);
    ADD_FAILURE() << "no exception";
  } catch (plat::Exception& e) {
    EXPECT_STREQ("Error: file is too large (10 > 9)", e.str());
  }
  writeFile(path, "");
  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeRead);
  try {
    plat::fileReadAll(f, 100);
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(0, strncmp("Reading from file failed: ", e.str(), 26)) << e.str();
  }
}

// After four bytes have been read with fread, fileReadAll returns only what follows the current
// position: "456789" out of "0123456789".
TEST(FileReadAll, AShortReadHandsOutOnlyTheBytesRead) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "0123456789");
  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeRead);
  char head[4];
  ASSERT_EQ(4u, fread(head, 1, 4, f));
  plat::MBuf<unsigned char> data = plat::fileReadAll(f, 100);
  EXPECT_EQ("456789", std::string(data.begin(), data.end()));
}

// Write then append gives "onetwo". Read-write without a truncate flag overwrites in place, so
// "ON" over "on" gives "ONetwo". FlagCreateTruncate empties the file before "x" is written.
TEST(FilePtr, OpenModesAndFlags) {
  TempDir dir;
  std::string path = dir.file("f");
  {
    plat::FilePtr w(path.c_str(), plat::FilePtr::ModeWrite);
    fputs("one", w);
  }
  {
    plat::FilePtr a(path.c_str(), plat::FilePtr::ModeWrite, plat::FilePtr::FlagAppend);
    fputs("two", a);
  }
  EXPECT_EQ("onetwo", readFile(path));
  {
    plat::FilePtr rw(path.c_str(), plat::FilePtr::ModeReadWrite);
    fputs("ON", rw);
  }
  EXPECT_EQ("ONetwo", readFile(path));
  {
    plat::FilePtr t(path.c_str(), plat::FilePtr::ModeReadWrite, plat::FilePtr::FlagCreateTruncate);
    fputs("x", t);
  }
  EXPECT_EQ("x", readFile(path));

  std::string created = dir.file("created");
  {
    plat::FilePtr c(created.c_str(), plat::FilePtr::ModeReadWrite,
                    plat::FilePtr::FlagCreate | plat::FilePtr::FlagPrivate);
    EXPECT_TRUE(c.isOpen());
    // A stream opened through FilePtr has close-on-exec set on its descriptor.
    EXPECT_TRUE(fcntl(fileno(c), F_GETFD) & FD_CLOEXEC);
  }
  // FlagPrivate creates the file with 0600 instead of 0664.
  EXPECT_EQ(0600u, modeOf(created));
}

TEST(FilePtr, FailuresToOpen) {
  TempDir dir;
  std::string missing = dir.file("missing");
  try {
    plat::FilePtr f(missing.c_str(), plat::FilePtr::ModeRead);
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    // The message quotes the path and ends with strerror and the number; errorNumber carries
    // ENOENT.
    EXPECT_EQ(systemText("Error opening \"" + missing + "\"", ENOENT), e.str());
    EXPECT_EQ(ENOENT, e.errorNumber());
  }
  // Read-write without a create flag does not make the file.
  plat::FilePtr quiet(missing.c_str(), plat::FilePtr::ModeReadWrite, plat::FilePtr::FlagNoThrow);
  EXPECT_FALSE(quiet.isOpen());
  EXPECT_FALSE(plat::pathExists(missing.c_str()));

  // "-" in read mode holds stdin without owning it, and read-write mode on "-" throws.
  plat::FilePtr in("-", plat::FilePtr::ModeRead);
  EXPECT_EQ(stdin, in.get());
  EXPECT_FALSE(in.isOwned());
  EXPECT_THROW(plat::FilePtr("-", plat::FilePtr::ModeReadWrite), plat::Exception);
}

// Resetting to the stream already held, even with owned=true, must not close it. The later write
// and flush prove it is still open.
TEST(FilePtr, ResetToTheSameStreamKeepsItOpen) {
  TempDir dir;
  std::string path = dir.file("f");
  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeWrite);
  FILE* stream = f.get();
  f.reset(stream, true);
  EXPECT_EQ(3, fputs("abc", f) >= 0 ? 3 : -1);
  f.flush();
  EXPECT_EQ("abc", readFile(path));
}

// The capture takes level 0 from the "FilePtr" source. Closing the descriptor behind stdio's back
// makes fclose's flush fail with EBADF. Only the first pass has close-error logging on, so exactly
// one record is expected.
TEST(FilePtr, ACloseErrorIsLoggedNotThrown) {
  TempDir dir;
  std::string path = dir.file("f");
  testsupport::LogCapture log("capfileptr", "FilePtr", 0);
  for (bool logged : {true, false}) {
    plat::FilePtr f(path.c_str(), plat::FilePtr::ModeWrite);
    f.setLogCloseErrors(logged);
    fputs("pending", f);
    // "pending" is still buffered, so the flush inside fclose has something to write and fails.
    close(fileno(f));  // the flush at fclose now fails
  }
  EXPECT_EQ(log.records(), (std::vector<testsupport::LogRecord>{{0, "FilePtr", systemText("fclose", EBADF)}}));
}

TEST(FilePtr, ReadLineSplitsLinesAndRepairsUtf8) {
  TempDir dir;
  std::string path = dir.file("f");
  std::string longLine(3000, 'x');
  // The lines cover a plain line, an empty line, a 3000-character line spanning several 1024-byte
  // chunks, an invalid byte, and a last line without a newline.
  writeFile(path, "a\n\n" + longLine + "\nbad\xff\nlast");
  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeRead);
  plat::DString line;
  // The 0xff byte becomes EF BF BD, the UTF-8 encoding of U+FFFD.
  const std::string expected[] = {"a", "", longLine, "bad\xef\xbf\xbd", "last"};
  for (const std::string& e : expected) {
    ASSERT_TRUE(f.readLine(line)) << e;
    EXPECT_EQ(e, line.str());
  }
  EXPECT_FALSE(f.readLine(line));
}

TEST(FileByPath, ExistenceSizeAndErrors) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "12345");
  EXPECT_TRUE(plat::fileExists(path.c_str()));
  // A path below a regular file does not exist.
  EXPECT_FALSE(plat::fileExists((path + "/below").c_str()));
  EXPECT_FALSE(plat::fileExists(dir.file("missing").c_str()));
  EXPECT_EQ(5, plat::fileGetSize(path.c_str()));
  EXPECT_GT(plat::fileGetTime(path.c_str()), 0);
  try {
    plat::fileGetSize(dir.file("missing").c_str());
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    // The error text names the function and the path: "fileGetSize(<path>)".
    EXPECT_EQ(systemText("fileGetSize(" + dir.file("missing") + ")", ENOENT), e.str());
  }
  EXPECT_THROW(plat::fileRename(dir.file("missing").c_str(), path.c_str()), plat::SystemException);
  EXPECT_FALSE(plat::tryFileRemove(dir.file("missing").c_str()));
  plat::fileRemove(path.c_str());
  EXPECT_FALSE(plat::pathExists(path.c_str()));
  // tryFileOpenFd reports failure with -1 and leaves the cause in errno rather than throwing.
  EXPECT_EQ(-1, plat::tryFileOpenFd(path.c_str(), O_RDONLY));
  EXPECT_EQ(ENOENT, errno);
}

TEST(FileMakePrivate, TightensOwnEntriesAndRefusesLinksAndOtherUsers) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "x");
  // Starting from 04755, fileMakePrivate clears the group and other bits but keeps setuid, giving
  // 04700.
  ASSERT_EQ(0, chmod(path.c_str(), 04755));
  plat::fileMakePrivate(path.c_str());
  EXPECT_EQ(04700u, modeOf(path));

  std::string link = dir.file("link");
  ASSERT_EQ(0, symlink(path.c_str(), link.c_str()));
  ASSERT_EQ(0, chmod(path.c_str(), 0644));
  // A symbolic link is refused, and its target keeps 0644.
  EXPECT_THROW(plat::fileMakePrivate(link.c_str()), plat::SystemException);
  EXPECT_EQ(0644u, modeOf(path));

  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeRead);
  // The stream overload tightens a plain 0644 file to 0600.
  plat::fileMakePrivate(f);
  EXPECT_EQ(0600u, modeOf(path));

  uid_t other = otherUser();
  if (other == uid_t(-1)) GTEST_SKIP() << "cannot give a file to another user";
  ASSERT_EQ(0, chmod(path.c_str(), 0644));
  ASSERT_EQ(0, chown(path.c_str(), other, gid_t(-1)));
  // For a file owned by another user, both overloads throw and leave its owner and mode as they
  // were.
  EXPECT_THROW(plat::fileMakePrivate(path.c_str()), plat::SystemException);
  EXPECT_THROW(plat::fileMakePrivate(f), plat::SystemException);
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(other, st.st_uid);
  EXPECT_EQ(0644u, st.st_mode & 07777);
}

TEST(FileByPath, PermissionsAndIdentity) {
  TempDir dir;
  std::string a = dir.file("a"), b = dir.file("b");
  writeFile(a, "a");
  writeFile(b, "b");
  ASSERT_EQ(0, chmod(a.c_str(), 0640));
  plat::FilePtr f(b.c_str(), plat::FilePtr::ModeRead);
  // fileCopyPerms copies a's 0640 onto the file behind f. A missing source makes it return false.
  EXPECT_TRUE(plat::fileCopyPerms(a.c_str(), f));
  EXPECT_EQ(0640u, modeOf(b));
  EXPECT_FALSE(plat::fileCopyPerms(dir.file("missing").c_str(), f));

  // The descriptor matches b's path only. A missing path gives false, while a bad descriptor
  // throws.
  EXPECT_TRUE(plat::fileIsSameAsFd(fileno(f), b.c_str()));
  EXPECT_FALSE(plat::fileIsSameAsFd(fileno(f), a.c_str()));
  EXPECT_FALSE(plat::fileIsSameAsFd(fileno(f), dir.file("missing").c_str()));
  EXPECT_THROW(plat::fileIsSameAsFd(-1, a.c_str()), plat::SystemException);

  // The temporary directory gets its sticky bit set.
  plat::fileMakeSticky(dir.path().c_str());
  EXPECT_TRUE(modeOf(dir.path()) & S_ISVTX);
}

TEST(FileStream, SeekSizeTruncateAndEndOfFile) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, "0123456789");
  plat::FilePtr f(path.c_str(), plat::FilePtr::ModeReadWrite);
  // After truncating to 5 bytes and seeking to 3, a read of up to 8 bytes returns 2. The next read
  // throws EndOfStream instead of returning 0.
  plat::fileTruncate(f, 5);
  plat::fileSeek(f, 3, SEEK_SET);
  EXPECT_EQ(5, plat::fileSize(f));
  EXPECT_EQ(3, plat::fileTell(f));
  char buf[8];
  EXPECT_EQ(2u, plat::fileRead(f, buf, sizeof(buf)));
  EXPECT_THROW(plat::fileRead(f, buf, sizeof(buf)), rdr::EndOfStream);
  // A negative offset makes tryFileSeek return false and makes fileSeek throw.
  EXPECT_FALSE(plat::tryFileSeek(f, -1, SEEK_SET));
  EXPECT_THROW(plat::fileSeek(f, -1, SEEK_SET), plat::SystemException);
}

TEST(ThrowIfNegative, ThrowsWithTheFormattedTextAndErrno) {
  // 0 is not negative, so nothing is thrown.
  EXPECT_NO_THROW(plat::throwIfNegative(0, "x"));
  errno = EBADF;
  try {
    // The text is formatted printf-style ("close(%d)", 7 gives "close(7)") and combined with the
    // errno in effect, EBADF.
    plat::throwIfNegative(-1, "close(%d)", 7);
    ADD_FAILURE() << "no exception";
  } catch (plat::SystemException& e) {
    EXPECT_EQ(systemText("close(7)", EBADF), e.str());
  }
}

}  // namespace
