// The command-line parser over a configuration of every parameter type,
// fed arguments separated by NUL bytes: no crash; an argument is either
// used or refused with BadCmdLineArg (or a bad-text error); and the values
// it set, written back as "name=value" arguments, set the same values in a
// fresh configuration.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"

namespace {

const char* const Colours[] = {"red", "green", "blue", nullptr};
const unsigned char Key[] = {1, 2, 3};

// A configuration holding one parameter of each type.
struct TestConfig {
  plat::Configuration cfg{"Fuzz"};
  plat::Configuration child{"FuzzChild"};
  TestConfig() {
    cfg.setChangeLogging(false);
    child.setChangeLogging(false);
    cfg.addBoolParam("Flag", "Fuzz", false, false);
    cfg.addIntParam("Count", "Fuzz", 5, false, -100, 100000);
    cfg.addStringParam("Name", "Fuzz", "default", false);
    cfg.addEnumParam("Colour", "Fuzz", "red", Colours, false);
    cfg.addBinaryParam("Key", "Fuzz", Key, sizeof Key, false);
    cfg.addS64Param("Big", "Fuzz", 7, false);
    child.addStringParam("ChildText", "Fuzz", "", false);
    cfg.addChild(&child, true);
  }
};

int helpCalls = 0;
void onHelp(int, plat::Configuration&) { helpCalls++; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i == text.size() || text[i] == 0) {
      words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);

  TestConfig a;
  try {
    a.cfg.parseCommandLine(argv.data(), onHelp);
  } catch (const plat::BadCmdLineArg&) {
  } catch (const plat::BadUtf8&) {
  }

  // Every value the command line set, in its text form (a binary one as
  // hex, not as the "<binary>" the log shows).
  std::vector<std::string> again;
  for (plat::ParameterIterator it(a.cfg, true); it.get(); it.next()) {
    const plat::ConfigParameter* p = it.get();
    if (p->hasPriority(plat::ConfigParameter::PriorityCommandLine))
      again.push_back(std::string(p->getName()) + "=" + p->getValueStr().str());
  }
  std::vector<const char*> againArgv;
  for (const std::string& w : again) againArgv.push_back(w.c_str());
  againArgv.push_back(nullptr);
  TestConfig b;
  FUZZ_CHECK(b.cfg.parseCommandLine(againArgv.data(), onHelp));
  FUZZ_CHECK(plat::Configuration::sameValues(a.cfg, b.cfg));
  FUZZ_CHECK(plat::Configuration::sameValues(a.child, b.child));
  return 0;
}
