// Configuration files of name=value lines: no crash on any content, and the
// entries read are written as lines that read back to the same entries.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs over 64 KiB (1 << 16 bytes) are skipped.
  if (size > 1 << 16) return 0;
  plat::KeyValueMap entries;
  {
    // The entries this block reads are the reference for the round trip checked at the end.
    rdr::MemInStream in(data, int(size));
    plat::readKeyValueLines(in, entries);
  }
  {
    // The same bytes also go through readConfigLines at priority 10, into a string and an int
    // parameter. Nothing is checked here except that it does not crash, and a BadUtf8 throw is
    // swallowed.
    plat::Configuration cfg("Fuzz");
    cfg.setChangeLogging(false);
    plat::StringParameter text("Text", "text", "", false, &cfg);
    plat::IntParameter number("Number", "number", 0, false, &cfg);
    // This is a fresh stream over the same bytes, because the first one was read to its end.
    rdr::MemInStream in(data, int(size));
    try {
      plat::readConfigLines(in, cfg, 10);
    } catch (plat::BadUtf8&) {
    }
  }
  rdr::MemOutStream out;
  plat::writeKeyValueLines(out, entries);
  plat::KeyValueMap back;
  rdr::MemInStream in(out.data(), out.length());
  plat::readKeyValueLines(in, back);
  FUZZ_CHECK(back.size() == entries.size());
  for (const auto& entry : entries) {
    auto it = back.find(entry.first);
    FUZZ_CHECK(it != back.end());
    // A null value must stay null, and the text must match too.
    FUZZ_CHECK(it->second.isNull() == entry.second.isNull());
    FUZZ_CHECK(strcmp(it->second.str(), entry.second.str()) == 0);
  }
  return 0;
}
