// Checks a fuzz target makes beyond "no crash": a failed FUZZ_CHECK prints
// the condition and aborts, which libFuzzer reports as a crash with the
// input that caused it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Written to descriptor 2 directly, so that it shows even after
// fuzzQuietStderr.
#define FUZZ_CHECK(cond)                                                                     \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      dprintf(STDERR_FILENO, "FUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      abort();                                                                               \
    }                                                                                        \
  } while (0)

// For parsers that report every bad input on the C library's stderr stream:
// points that stream at /dev/null so that a long run does not fill its log,
// leaving descriptor 2 to libFuzzer and the sanitizers, whose reports matter.
inline void fuzzQuietStderr() {
  if (FILE* null = fopen("/dev/null", "w")) stderr = null;
}
