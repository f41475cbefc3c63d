// Authentication flows, as text ("SystemAuth+Duo,None") and in their binary
// form: no crash, failures only as plat::Exception; text written from
// parsed flows parses to the same flows, and the binary form read and
// written again gives the same bytes (once any over-long name is cut).
// fuzz-link: svr
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/libs/svr/AuthMethods.h"

static bool sameBytes(rdr::MemOutStream& a, rdr::MemOutStream& b) {
  return a.length() == b.length() && memcmp(a.data(), b.data(), size_t(a.length())) == 0;
}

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
    // A name that repair made longer than 255 bytes is cut in the middle
    // of a character, which the next read repairs again; from then on the
    // bytes stay the same.
    bool cut = false;
    for (const tqauth::SAuthFlow& flow : binary.flows)
      for (const tqauth::SAuthStep& step : flow) cut = cut || step.name.length() > 255;
    if (cut) {
      tqauth::SAuthFlows third;
      rdr::MemInStream back2(out2.data(), out2.length());
      third.deserialize(back2);
      rdr::MemOutStream out3;
      third.serialize(out3);
      FUZZ_CHECK(sameBytes(out2, out3));
    } else {
      FUZZ_CHECK(sameBytes(out, out2));
    }
  } catch (const plat::Exception&) {
  }
  return 0;
}
