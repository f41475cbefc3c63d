/*
 * Tests the bootstrap cache against a real file store in a temporary directory. An update written
 * by one cache is read back by the next, and bad files are dropped and erased with exactly one log
 * line naming the first fault. Unsigned updates are refused, a cache without a store works in
 * memory only, and the expiry limit saturates instead of overflowing. Fixture gives each case its
 * own directory, store and vendor configuration, and signedDoc builds a signed document whose
 * maximum age read() checks the stored expiry against.
 */
#include "libs/hosted/BootstrapCache.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/stat.h>

#include "libs/hosted/Package.h"
#include "libs/hosted/VendorConfig.h"
#include "libs/hosted/testdata/BootstrapSign.h"
#include "libs/hosted/testdata/CloudConfigGen.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/MemOutStream.h"

using hosted::BootstrapCache;
using hosted::BootstrapConfig;
using hosted::VendorConfig;
using hosted::test::BootstrapContents;

namespace {

const char* const Url = "http://localhost/btp/1";
// One day in 100-ns ticks: 86400 seconds times 10,000,000.
const int64_t Day = 864000000000LL;

// The marker parameter makes packages differ, so vendor("b") has a checksum other than
// vendor("a"), which the other-vendor case relies on.
std::unique_ptr<VendorConfig> vendor(const std::string& marker) {
  hosted::test::CloudConfigContents contents;
  contents.certificates = {hosted::test::readPkiFile("root.crt")};
  contents.bootstrap.parameters = {{"marker", marker}};
  plat::MBuf<unsigned char> pkg = hosted::test::makeCloudConfigPkg(contents);
  return std::unique_ptr<VendorConfig>(new VendorConfig(pkg.data(), pkg.length()));
}

struct Fixture {
  testsupport::TempDir dir;
  os::PersistentStoreFile store{dir.path().c_str()};
  std::unique_ptr<VendorConfig> vendorConfig = vendor("a");
  std::string file = dir.file(BootstrapCache::FileName);

  bool fileExists() const {
    struct stat st;
    return stat(file.c_str(), &st) == 0;
  }
};

// require false lets the unsigned document load too, so that update itself has to refuse it.
plat::LinkedPtr<BootstrapConfig> load(const plat::MBuf<unsigned char>& doc, const VendorConfig& v,
                                      bool require) {
  return plat::LinkedPtr<BootstrapConfig>(
      new BootstrapConfig(doc.data(), doc.length(), &v.trustManager(), Url, require));
}

// The one-hour default is the limit the tests' expiries are measured against: one hour passes, two
// hours are refused.
plat::MBuf<unsigned char> signedDoc(int64_t maxAgeSecs = 3600) {
  BootstrapContents contents;
  contents.maxAgeSecs = maxAgeSecs;
  contents.parameters = {{"enterprise/auth-uris", "https://a.example/"}};
  return hosted::test::makeSignedBootstrap(contents, "leaf.key", {"leaf.crt", "inter.crt"});
}

TEST(BootstrapCache, AnUpdateIsReadBackByTheNextRun) {
  Fixture f;
  plat::MBuf<unsigned char> doc = signedDoc();
  int64_t now = plat::timeNow();
  {
    BootstrapCache cache(&f.store, f.vendorConfig.get());
    EXPECT_FALSE(cache.isValid());
    EXPECT_FALSE(cache.isPreferred());
    // An expiry exactly one hour ahead is accepted on reading, because read() compares it with a
    // later now plus the same hour and refuses only a later expiry.
    cache.update(load(doc, *f.vendorConfig, false), doc.data(), doc.length(), Url,
                 now + 3600 * 10000000LL, now + Day);
    EXPECT_TRUE(cache.isValid());
    EXPECT_TRUE(f.fileExists());
  }
  // A fresh cache on the same store has only the file to go by, so this checks what update wrote.
  BootstrapCache next(&f.store, f.vendorConfig.get());
  EXPECT_TRUE(next.isValid());
  EXPECT_TRUE(next.isPreferred());
  EXPECT_STREQ(Url, next.sourceUrl());
  EXPECT_EQ(now + Day, next.preferUntil());
  ASSERT_TRUE(bool(next.config()));
  EXPECT_STREQ("https://a.example/", next.config()->parameter("enterprise/auth-uris"));

  // A held configuration outlives its removal from the cache.
  plat::LinkedPtr<BootstrapConfig> held = next.config();
  // clear empties this cache, but the configuration stays alive through the other LinkedPtr.
  next.clear();
  EXPECT_FALSE(next.isValid());
  EXPECT_STREQ("", next.sourceUrl());
  EXPECT_STREQ("https://a.example/", held->parameter("enterprise/auth-uris"));
  EXPECT_FALSE(f.fileExists());
}

TEST(BootstrapCache, BadFilesAreDiscardedAndErased) {
  testsupport::LogCapture log("hostedtest", "BootstrapCache", 100);
  plat::MBuf<unsigned char> doc = signedDoc();
  int64_t now = plat::timeNow();
  // The first case is a fresh expiry under another vendor; the second is fresh for the same vendor
  // but two hours ahead, past signedDoc's one-hour maximum age.
  struct Case {
    const char* name;
    int64_t expiry;
    bool otherVendor;
    const char* message;
  } cases[] = {
      {"another vendor configuration", now + 100, true,
       "Checksum of package file does not match that in the cache"},
      {"expiry beyond the maximum age", now + 2 * 3600 * 10000000LL, false,
       "expiryTime in cache exceeds age of the config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    {
      BootstrapCache cache(&f.store, f.vendorConfig.get());
      // update writes a good file; the fault appears only when the next cache reads it back.
      cache.update(load(doc, *f.vendorConfig, false), doc.data(), doc.length(), Url, c.expiry, now);
    }
    ASSERT_TRUE(f.fileExists());
    std::unique_ptr<VendorConfig> other = vendor("b");
    BootstrapCache next(&f.store, c.otherVendor ? other.get() : f.vendorConfig.get());
    EXPECT_FALSE(next.isValid());
    EXPECT_FALSE(bool(next.config()));
    EXPECT_FALSE(f.fileExists());
    // Exactly one log line is expected, so clear's removal of the file must not log a second
    // "Unable to read cache" message.
    EXPECT_EQ(1, log.count(std::string("Unable to read cache: ") + c.message)) << log.all();
  }

  // Files that are no cache: a missing section, short times, an unsigned
  // configuration. With several faults, the first in reading order (source
  // URL, times, configuration, checksum) is the one reported.
  BootstrapContents unsignedContents;
  plat::MBuf<unsigned char> unsignedDoc = hosted::test::makeBootstrapBed(unsignedContents);
  // Each row writes the body, omits or shortens sections, or uses the unsigned body. Rows four to
  // six repeat the faults without a checksum section, showing that the earlier fault in reading
  // order is still the one reported.
  struct Broken {
    const char* expiry;  // null: no section
    int expiryLength;
    const plat::MBuf<unsigned char>* body;
    bool url;
    const char* message;
    bool checksum;
  } broken[] = {
      {"0123456789abcdef", 16, &doc, false, "SourceUrl package does not exist", true},
      {"01234567", 8, &doc, true, "End of in-memory input stream", true},
      {"\x7f\0\0\0\0\0\0\0\x7f\0\0\0\0\0\0\0", 16, &unsignedDoc, true,
       "Unable to find signature for Bootstrap", true},
      {nullptr, 0, &doc, false, "SourceUrl package does not exist", false},
      {"01234567", 8, &doc, true, "End of in-memory input stream", false},
      {"\x7f\0\0\0\0\0\0\0\x7f\0\0\0\0\0\0\0", 16, &unsignedDoc, true,
       "Unable to find signature for Bootstrap", false},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.message);
    log.clear();
    Fixture f;
    hosted::PackageWriter writer;
    writer.addSection("BootstrapCache", *b.body);
    if (b.expiry) writer.addSection("ExpiryTime", b.expiry, b.expiryLength);
    if (b.checksum) writer.addSection("VendorConfigChecksum", f.vendorConfig->checksum());
    if (b.url) writer.addSection("SourceUrl", Url, int(strlen(Url)));
    rdr::MemOutStream out;
    writer.write(out);
    // Written straight to the store, bypassing update, so files update would never produce can be
    // tried.
    f.store.write(BootstrapCache::FileName, out.data(), size_t(out.length()));
    BootstrapCache cache(&f.store, f.vendorConfig.get());
    EXPECT_FALSE(cache.isValid());
    EXPECT_FALSE(f.fileExists());
    EXPECT_EQ(1, log.count(b.message)) << log.all();
  }
}

TEST(BootstrapCache, UnsignedUpdatesAreRefusedAndStorelessCachesStayInMemory) {
  testsupport::LogCapture log("hostedtest", "BootstrapCache", 100);
  Fixture f;
  plat::MBuf<unsigned char> doc = signedDoc();
  int64_t now = plat::timeNow();
  BootstrapCache cache(&f.store, f.vendorConfig.get());
  cache.update(load(doc, *f.vendorConfig, false), doc.data(), doc.length(), Url, now + 1000000000,
               now + Day);
  // Kept so that the refused update below can be shown not to have touched the file.
  std::string before = testsupport::readFile(f.file);

  plat::MBuf<unsigned char> plain = hosted::test::makeBootstrapBed(BootstrapContents());
  // The unsigned document is refused, and the earlier signed configuration, its URL and its file
  // are kept.
  cache.update(load(plain, *f.vendorConfig, false), plain.data(), plain.length(), "https://x/btp/0",
               now + Day, now + Day);
  EXPECT_STREQ(Url, cache.sourceUrl());
  EXPECT_TRUE(cache.config()->isSigned());
  EXPECT_EQ(before, testsupport::readFile(f.file));
  EXPECT_EQ(1, log.count("Unable to update cache: Bootstrap config is not signed"));

  // With no store, update keeps the configuration in memory, and isValid follows only the times.
  BootstrapCache memory(nullptr, f.vendorConfig.get());
  EXPECT_FALSE(memory.isValid());
  memory.update(load(doc, *f.vendorConfig, false), doc.data(), doc.length(), Url, now + 1000000000,
                now - 1);
  EXPECT_TRUE(memory.isValid());
  EXPECT_FALSE(memory.isPreferred());
}

TEST(BootstrapCache, HugeMaximumAgesSaturate) {
  EXPECT_EQ(INT64_MAX, BootstrapCache::addSaturated(INT64_MAX - 5, 10));
  EXPECT_EQ(INT64_MIN, BootstrapCache::addSaturated(INT64_MIN + 5, -10));
  EXPECT_EQ(15, BootstrapCache::addSaturated(5, 10));

  // A configuration that may be cached for ever is read back with an
  // expiry at the end of time instead of being refused by an overflow.
  Fixture f;
  // The test passes only if addSaturated in read() clamps now plus the configuration's maximum age
  // to INT64_MAX, so the stored expiry of INT64_MAX is not above the limit.
  plat::MBuf<unsigned char> doc = signedDoc(INT64_MAX / 4);
  {
    BootstrapCache cache(&f.store, f.vendorConfig.get());
    cache.update(load(doc, *f.vendorConfig, false), doc.data(), doc.length(), Url, INT64_MAX, 0);
  }
  BootstrapCache next(&f.store, f.vendorConfig.get());
  // The cache is valid because the stored expiry of INT64_MAX is still ahead of now.
  EXPECT_TRUE(next.isValid());
}

}  // namespace
