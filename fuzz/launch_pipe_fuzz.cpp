// What a launched child reads before it trusts its channel: the launcher's
// arguments (the words before an empty one), then, from the bytes after
// them, the parent's secret checked against "-hash" and the two ids of the
// "-nozombie" exchange. No crash; an accepted secret really has the hash;
// ids read back are written out as the same bytes.
// fuzz-link: crypto
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/crypto/Sha.h"
#include "tqcore/base/os/LaunchedProcessPipe.h"
#include "tqcore/base/rdr/MemInStream.h"
#include "tqcore/base/rdr/MemOutStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\0', pos);
    if (end == std::string::npos) end = text.size();
    if (end == pos) {
      pos++;
      break;
    }
    words.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  std::string rest = pos < text.size() ? text.substr(pos) : "";

  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  char** cursor = argv.data();
  os::LaunchedProcessPipe::Args args;
  try {
    os::LaunchedProcessPipe::parseArgs(args, cursor, 0);
    FUZZ_CHECK(cursor > argv.data() && cursor <= argv.data() + words.size());
    FUZZ_CHECK(!args.pipeName.empty() && args.pipeName[0] != '-');
  } catch (const plat::Exception&) {
  }

  if (!args.hash.empty()) {
    rdr::MemInStream in(rest.data(), int(rest.size()));
    try {
      os::LaunchedProcessPipe::checkSecret(in, args.hash);
      plat::MBuf<unsigned char> digest;
      FUZZ_CHECK(rest.size() >= 32);
      crypto::shaDigest(256, 32, rest.data(), digest);
      FUZZ_CHECK(digest.length() == args.hash.length() &&
                 memcmp(digest.data(), args.hash.data(), size_t(digest.length())) == 0);
    } catch (const plat::Exception&) {
    }
  }

  rdr::MemInStream ids(rest.data(), int(rest.size()));
  try {
    int64_t pid, parentPid;
    os::LaunchedProcessPipe::readIds(ids, pid, parentPid);
    rdr::MemOutStream out;
    os::LaunchedProcessPipe::writeIds(out, pid, parentPid);
    FUZZ_CHECK(out.length() == 16 && memcmp(out.data(), rest.data(), 16) == 0);
  } catch (const plat::Exception&) {
  }
  return 0;
}
