// Checks a fuzz target makes beyond "no crash": a failed FUZZ_CHECK prints
// the condition and aborts, which libFuzzer reports as a crash with the
// input that caused it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// Hands data to feed(piece, length) in pieces of 1 to maxPiece bytes whose
// sizes follow a small generator started from state, so that one input
// tries the reader on the same bytes cut at many places. A feed that answers
// false stops the feeding.
template <typename Feed>
inline void fuzzFeedInPieces(const uint8_t* data, size_t size, unsigned state, size_t maxPiece,
                             Feed feed) {
  size_t sent = 0;
  while (sent < size) {
    state = state * 1103515245u + 12345u;
    size_t piece = 1 + (state >> 16) % maxPiece;
    if (piece > size - sent) piece = size - sent;
    if (!feed(data + sent, piece)) return;
    sent += piece;
  }
}

// The bytes of data after its first one (which the targets that build a
// text from pieces read as the shape) cut at every 0xFF, padded with empty
// pieces to at least minPieces: "\x05a\xFFbc" gives {"a", "bc"}.
inline std::vector<std::string> fuzzPiecesAfterShape(const uint8_t* data, size_t size,
                                                     size_t minPieces) {
  std::vector<std::string> pieces(1);
  for (size_t i = 1; i < size; i++) {
    if (data[i] == 0xFF)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  if (pieces.size() < minPieces) pieces.resize(minPieces);
  return pieces;
}
