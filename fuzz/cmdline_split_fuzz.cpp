// Command-line splitting of any text: no crash, and the arguments quoted
// back into one line split again into the same arguments.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/CmdLineSplit.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::CStrVector args;
  plat::splitCommandLine(text.c_str(), args);

  plat::DString line;
  for (size_t i = 0; i < args.size(); i++) plat::appendQuotedArg(line, args[i]);
  plat::CStrVector again;
  plat::splitCommandLine(line.str(), again);
  FUZZ_CHECK(again.size() == args.size());
  for (size_t i = 0; i < args.size(); i++) FUZZ_CHECK(strcmp(again[i], args[i]) == 0);
  return 0;
}
