/*
 * Maps an SCredentialsData record to and from a BED map under fixed keys. CredentialsStore moves
 * the encoded bytes of one file through a PersistentStore. When the store is a directory, reads
 * check the file's owner and mode if the process runs as root, and writes go through a transacted
 * private file. productStore hands out a single process-wide directory store that is re-pointed on
 * each call.
 */
#include "libs/hostedremoteaccess/CloudCredentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedWriter.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Dir.h"
#include "tqcore/base/plat/FilePtr.h"
#include "tqcore/base/plat/Path.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/TransactedFile.h"
#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hostedremoteaccess {

namespace {

const char* const DefaultFileName = "CloudCredentials.bed";

// Gives null for an absent key. The completeness check at the end of read then refuses the record.
const char* text(hosted::BedMap& map, const char* key) {
  hosted::BedMap::const_iterator it = map.find(key);
  return it == map.end() ? nullptr : map.get(key)->asString().text();
}

// An absent key leaves out unchanged, so renewFrom stays -1 and lastRenewalTime stays 0.
void readTime(hosted::BedMap& map, const char* key, int64_t& out) {
  if (map.find(key) != map.end()) out = map.get(key)->asTime().ticks();
}

// Null texts are left out of the map entirely.
void setText(hosted::BedMap& map, const char* key, const char* value) {
  if (value) map.set(key, std::make_shared<hosted::BedString>(value));
}

// Negative times are not written, so renewFrom's -1 (unset) has no key and a later read refuses
// it.
void setTime(hosted::BedMap& map, const char* key, int64_t ticks) {
  if (ticks >= 0) map.set(key, std::make_shared<hosted::BedTime>(ticks));
}

}  // namespace

SCredentialsData SCredentialsData::read(hosted::BedValue& value) {
  hosted::BedMap& map = value.asMap();
  SCredentialsData data;
  data.serverId.assign(text(map, "cloud/my-id"));
  data.serverName.assign(text(map, "cloud/my-name"));
  data.serverSecret.assign(text(map, "cloud/my-secret"));
  data.team.id.assign(text(map, "cloud/team-id"));
  data.team.name.assign(text(map, "cloud/team-name"));
  data.principal.assign(text(map, "cloud/principal"));
  data.principalPassword.assign(text(map, "cloud/principal-password"));
  readTime(map, "cloud/principal-renew-from", data.renewFrom);
  data.team.label.assign(text(map, "label"));
  // Splitting into a set sorts the features and drops duplicates. Empty segments become an empty
  // string, so "a,,b" gives {"", "a", "b"}.
  if (const char* features = text(map, "capsFeatures")) data.team.capsFeatures = plat::strSplitToSet(features, ',');
  readTime(map, "cloud/last-renewal-time", data.lastRenewalTime);
  if (map.find("cloud/last-is-listening") != map.end())
    data.lastIsListening = map.get("cloud/last-is-listening")->asBool().value();

  // This runs only after every field has been read. A value of the wrong type therefore throws
  // from its accessor before this check is reached.
  if (!(data.serverId.get() && data.serverName.get() && data.serverSecret.get() && data.team.name.get() &&
        data.team.id.get() && data.principal.get() && data.principalPassword.get() && data.renewFrom >= 0))
    throw PLAT_ASSERTION(
        "serverId && serverName && serverSecret && team.name && team.id && principal && "
        "principalPassword && renewFrom >= 0");
  return data;
}

hosted::BedPtr SCredentialsData::write() const {
  std::shared_ptr<hosted::BedMap> map = std::make_shared<hosted::BedMap>();
  setText(*map, "cloud/my-id", serverId.get());
  setText(*map, "cloud/my-name", serverName.get());
  setText(*map, "cloud/my-secret", serverSecret.get());
  setText(*map, "cloud/team-id", team.id.get());
  setText(*map, "cloud/team-name", team.name.get());
  setText(*map, "cloud/principal", principal.get());
  setText(*map, "cloud/principal-password", principalPassword.get());
  setTime(*map, "cloud/principal-renew-from", renewFrom);
  setText(*map, "label", team.label.get());
  // Because the comma test uses features.empty(), a leading empty element adds nothing. {"", "a",
  // "b"} is written as "a,b", and an empty set is written as "".
  std::string features;
  for (const std::string& feature : team.capsFeatures) {
    if (!features.empty()) features += ",";
    features += feature;
  }
  map->set("capsFeatures", std::make_shared<hosted::BedString>(features.c_str()));
  setTime(*map, "cloud/last-renewal-time", lastRenewalTime);
  map->set("cloud/last-is-listening", std::make_shared<hosted::BedBool>(lastIsListening));
  return map;
}

os::PersistentStoreFile& productStore(const char* product) {
  // The object is built once. Each call assigns a new store over it, so a reference returned
  // earlier now points at the latest product's directory.
  static os::PersistentStoreFile* store = new os::PersistentStoreFile("");  // for the run
  *store = os::PersistentStoreFile(os::PersistentStoreFile::getStoreDir(product).str());
  return *store;
}

// ownedStore_ is set only when owned, and that is what makes the destructor delete the store.
// store_ is used for every access.
CredentialsStore::CredentialsStore(os::PersistentStore* store, bool owned, const char* fileName)
    : ownedStore_(owned ? store : nullptr), store_(store),
      fileName_(fileName ? fileName : DefaultFileName), expectedOwner_(0) {}

// The directory part of path becomes the store and the base name becomes the file name.
CredentialsStore::CredentialsStore(const char* path)
    : ownedStore_(new os::PersistentStoreFile(plat::pathDirName(path).str())), store_(ownedStore_.get()),
      fileName_(plat::pathBaseName(path)), expectedOwner_(0) {}

CredentialsStore::~CredentialsStore() {}

bool CredentialsStore::readBytes(plat::MBuf<unsigned char>& bytes) {
  os::PersistentStoreFile* files = dynamic_cast<os::PersistentStoreFile*>(store_);
  // Stores that are not directories, and every non-root process, read through the store with no
  // ownership checks.
  if (!files || geteuid() != 0) return store_->read(fileName_.str(), bytes);
  // As root, a file that another user could have placed or changed is not
  // trusted: it must be a regular file of the expected owner, not a link,
  // and others must not be able to write it.
  std::string path = std::string(files->dir()) + "/" + fileName_.str();
  // O_NOFOLLOW makes open fail on a symbolic link. The checks that follow use fstat on this
  // descriptor, so the file checked is the file read.
  plat::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  // The size limit is needed because MBuf lengths are int.
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != expectedOwner_ ||
      (st.st_mode & S_IWOTH) || st.st_size > INT_MAX)
    return false;
  bytes.resize(int(st.st_size));
  // Loops over short reads and retries on EINTR. End of file before the expected size, or any
  // other error, gives false.
  for (int done = 0; done < bytes.length();) {
    ssize_t n = ::read(fd.get(), bytes.data() + done, size_t(bytes.length() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += int(n);
  }
  return true;
}

hosted::BedPtr CredentialsStore::read() {
  try {
    plat::MBuf<unsigned char> bytes(true);
    if (!readBytes(bytes)) return hosted::BedPtr();
    hosted::BedReader reader(bytes.data(), bytes.length());
    // Any plat::Exception from reading or decoding becomes an empty handle, so callers cannot tell
    // a missing file from a bad one.
    return reader.read(nullptr, true);
  } catch (const plat::Exception&) {
    return hosted::BedPtr();
  }
}

void CredentialsStore::write(const hosted::BedValue& value) {
  plat::MBuf<unsigned char> bytes(true);
  {
    // Encodes everything first, so an encoding failure throws before the file is touched.
    rdr::MemOutStream out(4096);
    hosted::BedWriter writer(&out);
    value.write(writer);
    out.releaseInto(bytes);
  }
  os::PersistentStoreFile* files = dynamic_cast<os::PersistentStoreFile*>(store_);
  // Stores that are not directories get a plain write, with no transacted replacement.
  if (!files) {
    store_->write(fileName_.str(), bytes.data(), size_t(bytes.length()));
    return;
  }
  std::string path = std::string(files->dir()) + "/" + fileName_.str();
  plat::String dir = plat::pathDirName(path.c_str());
  // Creates the directory if needed. The store test expects it to end up with mode 0700.
  plat::mkDirRecursive(dir.str(), true);
  plat::mkDir(dir.str(), true, true);
  plat::TransactedFile file(path.c_str(), plat::FilePtr::FlagPrivate);
  // A zero-length buffer skips fwrite, because fwrite with nothing to write returns 0 rather than
  // 1, which would throw.
  if (bytes.length() > 0 && fwrite(bytes.data(), size_t(bytes.length()), 1, file.file()) != 1)
    throw plat::StdlibException("writing to file failed");
  // The file is replaced only here. An exception thrown earlier never reaches commit.
  file.commit();
}

// Deletion is left to the store, whatever kind it is.
void CredentialsStore::remove() { store_->remove(fileName_.str()); }

}  // namespace hostedremoteaccess
