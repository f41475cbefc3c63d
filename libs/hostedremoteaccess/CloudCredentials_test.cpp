/*
 * Checks which keys SCredentialsData writes and that a full record round-trips. Also checks how
 * capsFeatures text is normalised and that incomplete or mistyped maps are refused. The
 * CredentialsStore tests cover file and directory modes, unreadable contents, and the checks made
 * as root.
 */
#include "libs/hostedremoteaccess/CloudCredentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedText.h"
#include "libs/hosted/BedWriter.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Time.h"

namespace hostedremoteaccess {
namespace {

// Lists keys in map iteration order, so the expected vectors follow the order in which write()
// sets them. The const_cast is needed because asMap is non-const.
std::vector<std::string> keysOf(const hosted::BedValue& value) {
  std::vector<std::string> keys;
  for (const hosted::BedMap::Entry& e : const_cast<hosted::BedValue&>(value).asMap()) keys.push_back(e.key.str());
  return keys;
}

// Every field gets a value different from its default, so a round trip can show each one was
// carried.
SCredentialsData complete() {
  SCredentialsData data;
  data.serverId.assign("id1");
  data.serverName.assign("server");
  data.serverSecret.assign("s3cret");
  data.team.id.assign("t1");
  data.team.name.assign("Team");
  data.team.label.assign("Label");
  data.team.capsFeatures = {"x", "y"};
  data.principal.assign("p@x");
  data.principalPassword.assign("pw");
  data.renewFrom = plat::makeTime(2030, 1, 2, 3, 4, 5);
  data.lastRenewalTime = plat::makeTime(2029, 1, 1, 0, 0, 0);
  data.lastIsListening = false;
  return data;
}

// A default record has no texts and renewFrom -1. Only capsFeatures, the zero renewal time and the
// listening flag are written.
TEST(CloudCredentials, FreshRecordWritesOnlyItsAlwaysKeys) {
  hosted::BedPtr map = SCredentialsData().write();
  EXPECT_EQ((std::vector<std::string>{"capsFeatures", "cloud/last-renewal-time", "cloud/last-is-listening"}),
            keysOf(*map));
  // A time of 0 ticks prints as 1601-01-01, and the empty feature set as "".
  EXPECT_EQ("{\n"
            "  \"capsFeatures\" \"\"\n"
            "  \"cloud/last-renewal-time\" @date-time(1601-01-01T00:00:00.000+00:00)\n"
            "  \"cloud/last-is-listening\" @TRUE\n"
            "}",
            std::string(hosted::BedText(*map).str()));
}

TEST(CloudCredentials, CompleteRecordRoundTrips) {
  hosted::BedPtr map = complete().write();
  EXPECT_EQ((std::vector<std::string>{"cloud/my-id", "cloud/my-name", "cloud/my-secret", "cloud/team-id",
                                      "cloud/team-name", "cloud/principal", "cloud/principal-password",
                                      "cloud/principal-renew-from", "label", "capsFeatures",
                                      "cloud/last-renewal-time", "cloud/last-is-listening"}),
            keysOf(*map));
  SCredentialsData back = SCredentialsData::read(*map);
  EXPECT_STREQ("id1", back.serverId.get());
  EXPECT_STREQ("s3cret", back.serverSecret.get());
  EXPECT_STREQ("Label", back.team.label.get());
  EXPECT_STREQ("pw", back.principalPassword.get());
  EXPECT_EQ(complete().renewFrom, back.renewFrom);
  EXPECT_EQ(complete().lastRenewalTime, back.lastRenewalTime);
  EXPECT_FALSE(back.lastIsListening);
  EXPECT_EQ((std::set<std::string>{"x", "y"}), back.team.capsFeatures);
}

// Each case reads a feature text and writes it back. Duplicates vanish and order becomes sorted,
// and an empty element survives reading but is dropped on writing.
TEST(CloudCredentials, CapsFeaturesAreASet) {
  struct Case {
    const char* text;
    std::set<std::string> features;
    const char* written;
  } cases[] = {
      {"b,a,b", {"a", "b"}, "a,b"},
      {"", {""}, ""},
      {"a,,b", {"", "a", "b"}, "a,b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    hosted::BedPtr map = complete().write();
    map->asMap().set("capsFeatures", std::make_shared<hosted::BedString>(c.text));
    SCredentialsData data = SCredentialsData::read(*map);
    EXPECT_EQ(c.features, data.team.capsFeatures);
    EXPECT_STREQ(c.written, data.write()->asMap().get("capsFeatures")->asString().text());
  }
}

// Removes one required key at a time. Each removal must raise the same completeness assertion.
TEST(CloudCredentials, IncompleteOrMistypedRecordsAreRefused) {
  const char* required[] = {"cloud/my-id", "cloud/my-name", "cloud/my-secret", "cloud/team-id",
                            "cloud/team-name", "cloud/principal", "cloud/principal-password",
                            "cloud/principal-renew-from"};
  for (const char* key : required) {
    SCOPED_TRACE(key);
    hosted::BedPtr full = complete().write();
    auto partial = std::make_shared<hosted::BedMap>();
    for (const hosted::BedMap::Entry& e : full->asMap())
      if (e.key.str() != std::string(key)) partial->set(e.key.str(), e.value);
    try {
      SCredentialsData::read(*partial);
      ADD_FAILURE();
    } catch (const plat::AssertionFail& e) {
      EXPECT_STREQ(
          "serverId && serverName && serverSecret && team.name && team.id && principal && "
          "principalPassword && renewFrom >= 0",
          e.expression());
    }
  }
  // A record whose renewFrom is -1 writes no renewal key, so it cannot be read back.
  SCredentialsData noRenewal = complete();
  noRenewal.renewFrom = -1;
  hosted::BedPtr written = noRenewal.write();
  EXPECT_EQ(written->asMap().end(), written->asMap().find("cloud/principal-renew-from"));
  EXPECT_THROW(SCredentialsData::read(*written), plat::AssertionFail);

  // A number under a text key fails on type before the completeness check is reached.
  hosted::BedPtr mistyped = complete().write();
  mistyped->asMap().set("cloud/my-id", std::make_shared<hosted::BedInt>(1));
  EXPECT_THROW(SCredentialsData::read(*mistyped), hosted::BedBadType);
  // A value that is not a map is refused as well.
  hosted::BedInt notAMap(1);
  EXPECT_THROW(SCredentialsData::read(notAMap), hosted::BedBadType);
}

// Writing creates the file with mode 0600 and its directory with mode 0700. A read before any
// write gives an empty handle.
TEST(CredentialsStore, WritesPrivatelyAndReadsBack) {
  testsupport::TempDir dir;
  std::string storeDir = dir.file("store");
  CredentialsStore store(new os::PersistentStoreFile(storeDir.c_str()), true);
  EXPECT_FALSE(store.read());
  store.write(*complete().write());
  struct stat st;
  ASSERT_EQ(0, stat((storeDir + "/CloudCredentials.bed").c_str(), &st));
  EXPECT_EQ(0600, st.st_mode & 07777);
  ASSERT_EQ(0, stat(storeDir.c_str(), &st));
  EXPECT_EQ(0700, st.st_mode & 07777);
  hosted::BedPtr back = store.read();
  ASSERT_TRUE(back);
  EXPECT_STREQ("s3cret", SCredentialsData::read(*back).serverSecret.get());

  // The constructor that takes a path reaches the same file. Removing through it is seen by the
  // first store.
  CredentialsStore byPath((storeDir + "/CloudCredentials.bed").c_str());
  EXPECT_STREQ("CloudCredentials.bed", byPath.fileName());
  EXPECT_TRUE(byPath.read());
  byPath.remove();
  EXPECT_FALSE(store.read());
}

// Contents that do not decode as a single BED value must read as an empty handle rather than
// throw.
TEST(CredentialsStore, UnusableFilesReadAsNothing) {
  testsupport::TempDir dir;
  CredentialsStore store(new os::PersistentStoreFile(dir.path().c_str()), true, "c.bed");
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"not BED", "hello"},
      {"a sequence", std::string("\xe1\x01\x00", 3)},
      {"trailing bytes", std::string("\xe0\x01\x00\x00", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::writeFile(dir.file("c.bed"), c.content);
    chmod(dir.file("c.bed").c_str(), 0600);
    EXPECT_FALSE(store.read());
  }
}

// Running as root, the reader trusts only a file of the expected owner
// that nobody else can write, and never follows a link.
TEST(CredentialsStore, RootReadsOnlyTrustworthyFiles) {
  // The ownership checks apply only to an effective user id of 0.
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  testsupport::TempDir dir;
  CredentialsStore store(new os::PersistentStoreFile(dir.path().c_str()), true);
  store.write(*complete().write());
  std::string file = dir.file("CloudCredentials.bed");
  EXPECT_TRUE(store.read());

  // Mode 0602 adds write permission for others, which is refused.
  ASSERT_EQ(0, chmod(file.c_str(), 0602));
  EXPECT_FALSE(store.read());
  ASSERT_EQ(0, chmod(file.c_str(), 0600));

  // A file owned by another user is refused until that user is set as the expected owner.
  ASSERT_EQ(0, chown(file.c_str(), 1234, 1234));
  EXPECT_FALSE(store.read());
  store.setExpectedOwner(1234);
  EXPECT_TRUE(store.read());
  store.setExpectedOwner(0);
  ASSERT_EQ(0, chown(file.c_str(), 0, 0));

  // The file is swapped for a symbolic link to the real file, and O_NOFOLLOW makes the read fail.
  ASSERT_EQ(0, rename(file.c_str(), dir.file("real.bed").c_str()));
  ASSERT_EQ(0, symlink(dir.file("real.bed").c_str(), file.c_str()));
  EXPECT_FALSE(store.read());
}

}  // namespace
}  // namespace hostedremoteaccess
