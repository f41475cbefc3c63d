// The parameter lines of the server's "getConfigReply" as the control
// channel's client reads them. No crash; what was read, written back as
// parameter lines, reads back the same.
// fuzz-link: smisc score
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "libs/smisc/CtrlCommsClient.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace {

bool sameValue(const plat::String& a, const plat::String& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return strcmp(a.str(), b.str()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  plat::KeyValueMap config;
  try {
    rdr::MemInStream in(data, int(size));
    smisc::readConfigReply(in, config);
  } catch (const plat::Exception&) {
    return 0;
  }
  rdr::MemOutStream out;
  plat::writeKeyValueLines(out, config);
  plat::KeyValueMap again;
  rdr::MemInStream back(out.data(), out.length());
  smisc::readConfigReply(back, again);
  FUZZ_CHECK(again.size() == config.size());
  for (const auto& entry : config) {
    auto it = again.find(entry.first);
    FUZZ_CHECK(it != again.end());
    FUZZ_CHECK(it->first == entry.first);
    FUZZ_CHECK(sameValue(it->second, entry.second));
  }
  return 0;
}
