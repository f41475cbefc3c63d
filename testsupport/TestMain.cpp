// Test main shared by every test program without a main of its own.
#include "testsupport/RunTests.h"

int main(int argc, char** argv) { return testsupport::runTests(argc, argv); }
