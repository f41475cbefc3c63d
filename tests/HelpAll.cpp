// A minimal program built the way the executable is (tq_program): it takes
// the command line into the global configuration and answers "-help" with
// the usage listing, so the tests can see which settings reach a program
// that references none of them.
#include <cstdio>
#include <cstdlib>

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/Exception.h"

namespace {

void printUsageAndExit(int level, plat::Configuration& configuration) {
  plat::Configuration::printUsage(configuration, level == 1, true);
  exit(1);
}

}  // namespace

int main(int, char** argv) {
  try {
    plat::Configuration::global().parseCommandLine(argv + 1, printUsageAndExit);
  } catch (plat::Exception& e) {
    fprintf(stderr, "%s\n", e.str());
    return 2;
  }
  return 0;
}
