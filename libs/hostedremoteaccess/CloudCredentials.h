// The cloud identity of a component that has joined the user's team, kept
// in "CloudCredentials.bed" in the component's persistent store: who it is
// to the hosted service, its team and the team's features, and the
// principal it authenticates as. The privileged helper reads the installed
// server's file; the secrets live in zeroising strings and are never logged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "libs/hosted/BedValue.h"
#include "tqcore/base/plat/String.h"

namespace os {
class PersistentStore;
class PersistentStoreFile;
}  // namespace os

namespace hostedremoteaccess {

struct SCredentialsData {
  struct Team {
    plat::String id;
    plat::String name;
    plat::String label;
    std::set<std::string> capsFeatures;
  };

  Team team;
  plat::String serverId;
  plat::String serverName;
  plat::SecureString serverSecret;
  plat::String principal;
  plat::SecureString principalPassword;
  int64_t renewFrom = -1;  // -1: not set
  int64_t lastRenewalTime = 0;
  bool lastIsListening = true;

  // The record held in value's map. A value of the wrong type under a
  // known key throws hosted::BedBadType; a record without server identity,
  // name and secret, team name and id, principal and password, or renewal
  // time throws (as an ordinary exception) plat::AssertionFail for
  // "serverId && serverName && ... && renewFrom >= 0".
  static SCredentialsData read(hosted::BedValue& value);
  // A new map holding the record: texts only when set, times only when 0 or
  // more, "capsFeatures" (joined with ",") and "cloud/last-is-listening" always.
  hosted::BedPtr write() const;
};

// The one process-wide store of a product ("<store root>/<product>.d"),
// re-pointed by every call: use the result before calling again.
os::PersistentStoreFile& productStore(const char* product);

class CredentialsStore {
public:
  // Reads and writes fileName (null: "CloudCredentials.bed") in store,
  // which is deleted with this object when owned is set.
  CredentialsStore(os::PersistentStore* store, bool owned, const char* fileName = nullptr);
  // The file at path, in a store on its directory.
  explicit CredentialsStore(const char* path);
  ~CredentialsStore();
  CredentialsStore(const CredentialsStore&) = delete;
  CredentialsStore& operator=(const CredentialsStore&) = delete;

  // The decoded document of the file, or an empty handle when there is no
  // file or it cannot be read or decoded (nothing is logged). When the
  // process runs as root and the store is a directory, only a regular file
  // owned by the expected owner that others cannot write is read.
  hosted::BedPtr read();
  // Encodes value and writes the file. In a directory store the file is
  // replaced atomically with mode 0600 and its directory made 0700.
  void write(const hosted::BedValue& value);
  // Removes the file.
  void remove();

  // The owner read() requires of the file when running as root (root by default).
  void setExpectedOwner(uid_t uid) { expectedOwner_ = uid; }
  const char* fileName() const { return fileName_.str(); }

private:
  bool readBytes(plat::MBuf<unsigned char>& bytes);

  std::unique_ptr<os::PersistentStore> ownedStore_;
  os::PersistentStore* store_;
  plat::String fileName_;
  uid_t expectedOwner_;
};

}  // namespace hostedremoteaccess
