// A helper the framework stand-ins share (not an Apple interface): reading a
// small text file of the stand-ins' own settings whole.
#pragma once

#include <cstdio>
#include <string>

// The whole file at path ("" when it cannot be read), read through a
// close-on-exec descriptor: a C++ file stream would leave its descriptor
// to any child forked meanwhile.
inline std::string CFStandInReadWholeFile(const std::string& path) {
  std::string text;
  if (FILE* f = fopen(path.c_str(), "re")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
      text.append(buf, n);
    fclose(f);
  }
  return text;
}
