// Authentication flows, as text ("SystemAuth+Duo,None") and in their binary
// form: no crash, failures only as plat::Exception; text written from
// parsed flows parses to the same flows, and the binary form read and
// written again gives the same bytes.
// fuzz-link: svr
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/libs/svr/AuthMethods.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  svr::registerAuthMethod("PloxaAuth", 1, true);
  svr::registerAuthMethod("SystemAuth", 4, true);
  svr::registerAuthMethod("Duo", 7, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  tqauth::SAuthFlows flows = svr::parseAuthFlows(text.c_str(), false);
  plat::String written = svr::authFlowsToText(flows);
  FUZZ_CHECK(strcmp(svr::authFlowsToText(svr::parseAuthFlows(written.str(), true)).str(), written.str()) == 0);
  try {
    svr::parseAuthFlows(text.c_str(), true);
  } catch (const plat::Exception&) {
  }

  tqauth::SAuthFlows binary;
  try {
    rdr::MemInStream in(data, int(size));
    binary.deserialize(in);
    rdr::MemOutStream out;
    binary.serialize(out);
    tqauth::SAuthFlows again;
    rdr::MemInStream back(out.data(), out.length());
    again.deserialize(back);
    rdr::MemOutStream out2;
    again.serialize(out2);
    FUZZ_CHECK(out.length() == out2.length() && memcmp(out.data(), out2.data(), size_t(out.length())) == 0);
  } catch (const plat::Exception&) {
  }
  return 0;
}
