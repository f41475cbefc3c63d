/*
 * Keeps the last signed bootstrap configuration in a package file with four sections: the document
 * as received, two 64-bit times, the vendor configuration's checksum and the source URL. The
 * constructor reads the file once. Any fault during that read is logged at debug level and clear()
 * erases the file and the held state. update accepts only signed configurations, stores them in
 * memory and rewrites the whole file, removing it if writing fails. isValid and isPreferred
 * compare the stored times with plat::timeNow.
 */
#include "libs/hosted/BootstrapCache.h"

#include <cstring>

#include "libs/hosted/Package.h"
#include "libs/hosted/VendorConfig.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {

namespace {

plat::LogSrc vlog("BootstrapCache");

// Big-endian, high word first, matching writeS64; a section with fewer than eight bytes left makes
// readU32 throw, and read() catches that.
int64_t readS64(rdr::InStream& in) {
  uint64_t high = in.readU32();
  uint64_t low = in.readU32();
  return int64_t(high << 32 | low);
}

void writeS64(rdr::OutStream& out, int64_t v) {
  out.writeU32(uint32_t(uint64_t(v) >> 32));
  out.writeU32(uint32_t(uint64_t(v)));
}

}  // namespace

const char* const BootstrapCache::FileName = "BootstrapCache.pkg";

BootstrapCache::BootstrapCache(os::PersistentStore* store, const VendorConfig* vendorConfig)
    : store_(store), vendorConfig_(vendorConfig) {
  read();
}

int64_t BootstrapCache::addSaturated(int64_t now, int64_t span) {
  // Tests against the limit before adding, so the sum cannot overflow: now = INT64_MAX - 5 with
  // span 10 gives INT64_MAX.
  if (span > 0 && now > INT64_MAX - span) return INT64_MAX;
  if (span < 0 && now < INT64_MIN - span) return INT64_MIN;
  return now + span;
}

bool BootstrapCache::isValid() const {
  // Needs both a configuration and an expiry still ahead; after clear() config_ is empty and
  // expiryTime_ is 0, so this is false.
  return config_ && plat::timeNow() < expiryTime_;
}

// Looks only at the time, not at whether a configuration is held.
bool BootstrapCache::isPreferred() const { return plat::timeNow() < preferUntil_; }

void BootstrapCache::read() {
  if (!store_) return;
  plat::MBuf<unsigned char> bytes;
  if (!store_->read(FileName, bytes)) return;
  try {
    // Each section is taken at the step that needs it, so that the first
    // fault of a bad file is the one reported.
    PackageReader reader(bytes.length(), bytes.data());
    const plat::MBuf<unsigned char>& url = reader.getSection("SourceUrl");
    // An empty section gives an empty text rather than a pointer to no data; the section has no
    // terminating zero, so its length bounds the copy.
    sourceUrl_.assign(url.length() ? reinterpret_cast<const char*>(url.data()) : "", url.length());
    const plat::MBuf<unsigned char>& times = reader.getSection("ExpiryTime");
    rdr::MemInStream in(times.data(), times.length());
    expiryTime_ = readS64(in);
    preferUntil_ = readS64(in);
    const plat::MBuf<unsigned char>& body = reader.getSection("BootstrapCache");
    // The stored body is checked again against the vendor's trust manager with true as the last
    // argument; with it, the unsigned document in the tests is refused with "Unable to find
    // signature for Bootstrap".
    config_.reset(new BootstrapConfig(body.data(), body.length(), &vendorConfig_->trustManager(),
                                      sourceUrl_.str(), true));
    // Refuses a file whose expiry lies beyond now plus the configuration's maximum age; saturating
    // keeps a huge maximum age from wrapping to a negative limit.
    if (expiryTime_ > addSaturated(plat::timeNow(), config_->maxAge()))
      throw plat::Exception("expiryTime in cache exceeds age of the config");
    const plat::MBuf<unsigned char>& checksum = reader.getSection("VendorConfigChecksum");
    const plat::MBuf<unsigned char>& expected = vendorConfig_->checksum();
    // Lengths are compared first, so memcmp runs only over equal lengths; a file written under a
    // different vendor configuration fails here.
    if (checksum.length() != expected.length() ||
        memcmp(checksum.data(), expected.data(), size_t(expected.length())) != 0)
      throw plat::Exception("Checksum of package file does not match that in the cache");
  } catch (const plat::Exception& e) {
    vlog.debug("Unable to read cache: %s", e.str());
    // Besides emptying memory, this removes the file, so the next run does not read the same bad
    // file.
    clear();
  }
}

void BootstrapCache::update(const plat::LinkedPtr<BootstrapConfig>& config, const void* body,
                            int length, const char* sourceUrl, int64_t expiryTime,
                            int64_t preferUntil) {
  // Refused before any state changes, so the held configuration and the file stay as they were.
  if (!config || !config->isSigned()) {
    vlog.info("Unable to update cache: Bootstrap config is not signed");
    return;
  }
  config_ = config;
  if (plat::strCmp(sourceUrl_.isNull() ? nullptr : sourceUrl_.str(), sourceUrl) != 0)
    sourceUrl_.assign(sourceUrl);
  expiryTime_ = expiryTime;
  preferUntil_ = preferUntil;
  // Without a store, the new state lives only in memory.
  if (!store_) return;
  try {
    PackageWriter writer;
    writer.addSection("BootstrapCache", body, length);
    rdr::MemOutStream times;
    writeS64(times, expiryTime_);
    writeS64(times, preferUntil_);
    writer.addSection("ExpiryTime", times.data(), times.length());
    writer.addSection("VendorConfigChecksum", vendorConfig_->checksum());
    writer.addSection("SourceUrl", sourceUrl_.str(), int(strlen(sourceUrl_.str())));
    rdr::MemOutStream out;
    writer.write(out);
    // read() fetches each section by name, so the order in which they are added here does not
    // matter.
    store_->write(FileName, out.data(), size_t(out.length()));
  } catch (const plat::Exception& e) {
    vlog.debug("Unable to write to cache: %s", e.str());
    try {
      // Removing the file keeps the next run from reading the older configuration it still holds;
      // a failure to remove is only logged.
      store_->remove(FileName);
    } catch (const plat::Exception& e2) {
      vlog.debug("Unable to erase cache: %s", e2.str());
    }
  }
}

void BootstrapCache::clear() {
  if (store_) {
    try {
      store_->remove(FileName);
    } catch (const plat::Exception& e) {
      vlog.debug("Unable to erase cache: %s", e.str());
    }
  }
  config_.reset();
  // A URL that was never set stays null; one that was set becomes the empty text, which is why the
  // test expects "" after clear.
  if (!sourceUrl_.isNull()) sourceUrl_.assign("");
  expiryTime_ = 0;
  preferUntil_ = 0;
}

}  // namespace hosted
