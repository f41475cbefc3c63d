// What every test program's main does: gives the program a folder of its
// own (its GNUstep configuration, and the folders its death tests'
// children make; see TempDir), makes death tests re-execute the program,
// and runs the tests. The shared main (TestMain.cpp) is only this; a test
// program with a main of its own calls it once that main's own work is done.
#pragma once

namespace testsupport {

int runTests(int argc, char** argv);

}  // namespace testsupport
