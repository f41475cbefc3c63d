/*
 * Tests the response reader by feeding each response through a stream that receives it in pieces
 * and comparing what comes out. readResponse drives the reader the way a request does: it calls
 * run, answers HeadersRead with startBody, and adds the next piece only when run reports Wait, so
 * every step boundary meets every piece size. A refusal comes back as the exception's text, and a
 * response that still waits after all its text was given reports "wait". The later tests check the
 * body limit at its exact edge, byte order across large chunks, and how the body block is reserved
 * and grown.
 */
#include "tqcore/base/http/native/HttpResponseReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/PieceInStream.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/rdr/BufferedInStream.h"

namespace http {
namespace {

using namespace std::string_literals;

struct Outcome {
  std::string body;   // the body when complete
  std::string error;  // the refusal, "" when complete, "wait" when incomplete
  // Stays -1 unless the headers were read and startBody ran; then it holds the reader's declared
  // length.
  int declared = -1;
};

// Reads a response that arrives in pieces of pieceSize bytes (0: whole).
Outcome readResponse(const std::string& text, size_t pieceSize, bool head = false,
                     int maxBody = HttpResponseReader::DefaultMaxBodySize) {
  testsupport::PieceInStream in;
  HttpResponseReader reader;
  reader.setInStream(&in);
  reader.setMaxBodySize(maxBody);
  size_t fed = 0;
  Outcome out;
  try {
    for (;;) {
      HttpResponseReader::Result r = reader.run();
      if (r == HttpResponseReader::HeadersRead) {
        reader.startBody(head);
        out.declared = reader.declaredLength();
        continue;
      }
      if (r == HttpResponseReader::Complete) break;
      // Only Wait reaches this point, since HeadersRead loops back after startBody and Complete
      // leaves the loop. With no text left the response is incomplete, as with a Content-Length of
      // 10 and three bytes sent.
      if (fed >= text.size()) {
        out.error = "wait";
        return out;
      }
      // A piece size of 0 gives the whole text in one piece. The last piece may be shorter,
      // because substr stops at the end of the text.
      size_t n = pieceSize ? pieceSize : text.size();
      in.add(text.substr(fed, n));
      fed += n;
    }
  } catch (plat::Exception& e) {
    // The exception's text is compared against the error column of the cases.
    out.error = e.str();
    return out;
  }
  out.body.assign(reinterpret_cast<const char*>(reader.body().data()),
                  size_t(reader.body().length()));
  return out;
}

// Each case is read whole, byte by byte and in pieces of 7, and must give the same body and error
// every time, so no result may depend on where a piece ends.
TEST(HttpResponseReader, BodiesAndRefusals) {
  // error is "" for a complete response, "wait" for one left incomplete, or else the refusal's
  // text. Bytes after a declared length stay unread ("EXTRA"). Chunked wins over Content-Length,
  // and its trailer is skipped. 80000000 hex is above 2147483647 and is refused as a size, while
  // 7FFFFFFF parses but breaks the 1048576 limit. 124 zero digits make a valid last chunk, and 125
  // are too long.
  struct Case {
    std::string text;
    std::string body;
    std::string error;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA", "abcd", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length:  0 \r\n\r\n", "", ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", "abcd", ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED \r\nContent-Length: 1\r\n\r\n"
       "3\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: x\r\n\r\n",
       "abc0123456789", ""},
      {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", "", ""},
      {"HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", "", ""},
      {"HTTP/1.1 100 Continue\r\n\r\n", "", ""},
      {"HTTP/1.1 200 OK\r\n\r\nbody until close", "", "Unsupported response: no length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "", "Unsupported response: no length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\n", "", "Unsupported response: no length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", "",
       "Unsupported response: no length"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", "",
       "Unsupported Transfer-Encoding: gzip, chunked"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nabcd\r\n0\r\n\r\n", "",
       "Unsupported chunk size"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", "", "Unsupported chunk size"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x4\r\n", "",
       "Unsupported chunk size"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n80000000\r\n", "",
       "Unsupported chunk size"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFF\r\n", "",
       "Maximum body size of 1048576 bytes exceeded"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(125, '0') + "\r\n",
       "", "Chunk size too long"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(124, '0') +
           "\r\n\r\n",
       "", ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\0\r\n"s, "",
       "Chunk size has embedded nul"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcdXY0\r\n\r\n", "",
       "Invalid chunked encoding"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n", "",
       "Maximum body size of 1048576 bytes exceeded"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "", "wait"},
      {"HTTP/1.1 200\r\n\r\n", "", "Bad first line"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t(0), size_t(1), size_t(7)}) {
      SCOPED_TRACE(c.text.substr(0, 90) + " in pieces of " + std::to_string(piece));
      Outcome out = readResponse(c.text, piece);
      EXPECT_EQ(out.error, c.error);
      EXPECT_EQ(out.body, c.body);
    }
  }
}

// A response to HEAD has no body even with Content-Length 5, so declaredLength stays -1. The same
// headers sent to a GET declare 5 and read all five bytes, arriving in pieces of 2.
TEST(HttpResponseReader, HeadHasNoBodyAndDeclaredLengthIsKept) {
  Outcome head = readResponse("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", 0, true);
  EXPECT_EQ(head.error, "");
  EXPECT_EQ(head.declared, -1);
  Outcome get = readResponse("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n12345", 2);
  EXPECT_EQ(get.declared, 5);
  EXPECT_EQ(get.body, "12345");
}

// The maximum covers the chunks together. 6 + 5 = 11 bytes pass a maximum of 11 and break one of
// 10, although each chunk fits alone.
TEST(HttpResponseReader, ChunksCountTowardsTheMaximumTogether) {
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  std::string text = chunked + "6\r\nabcdef\r\n5\r\nghijk\r\n0\r\n\r\n";
  EXPECT_EQ(readResponse(text, 3, false, 11).body, "abcdefghijk");
  EXPECT_EQ(readResponse(text, 3, false, 10).error, "Maximum body size of 10 bytes exceeded");
}

// Bodies above the input buffer's size are read straight into the body
// block; both sizes keep the limit exact.
TEST(HttpResponseReader, BodyAtTheMaximumIsReadAndOneBytePastIsRefused) {
  // Each size is tried as a fixed body and as two chunks, once with the maximum equal to the size
  // and once with it one lower.
  for (int size : {4096, 3 * rdr::BufferedInStream::DefaultSize + 5}) {
    std::string body(size_t(size), 'b');
    // Every 97th byte gets a letter taken from its position, so a misplaced or repeated run of
    // bytes changes the body.
    for (int i = 0; i < size; i += 97) body[size_t(i)] = char('a' + i % 26);
    int half = size / 2;
    char sizes[64];
    // Chunk sizes are written in hex. For 4096 the first half is 2048, so its size line is
    // "800\r\n".
    snprintf(sizes, sizeof sizes, "%x\r\n", half);
    std::string fixed =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + body;
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                          std::string(sizes) + body.substr(0, size_t(half)) + "\r\n";
    // The second chunk takes the rest, size - half, which is one more than half when size is odd.
    snprintf(sizes, sizeof sizes, "%x\r\n", size - half);
    chunked += std::string(sizes) + body.substr(size_t(half)) + "\r\n0\r\n\r\n";
    for (const std::string& text : {fixed, chunked}) {
      SCOPED_TRACE(text.substr(0, 60));
      // Pieces of 1000 bytes split size lines, chunk data and chunk ends across pieces.
      Outcome atMax = readResponse(text, 1000, false, size);
      EXPECT_EQ(atMax.error, "");
      EXPECT_EQ(atMax.body, body);
      EXPECT_EQ(readResponse(text, 1000, false, size - 1).error,
                "Maximum body size of " + std::to_string(size - 1) + " bytes exceeded");
    }
  }
}

// Large chunks whose ends, size lines and the next chunk's start share the
// pieces in which they arrive, in pieces smaller and larger than the input
// buffer: every byte lands once, in order.
TEST(HttpResponseReader, LargeChunksInPiecesOfAnySize) {
  std::string text = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  std::string body;
  // The sizes include a one-byte chunk and one of exactly the input buffer's size, placed between
  // chunks far larger than the buffer.
  for (int size : {40000, 1, 20000, rdr::BufferedInStream::DefaultSize, 70001}) {
    std::string chunk(size_t(size), 0);
    // Each byte depends on its offset in the whole body, so a byte that lands twice or out of
    // order fails the comparison.
    for (int i = 0; i < size; i++) chunk[size_t(i)] = char(body.size() + size_t(i) * 31);
    char line[32];
    snprintf(line, sizeof line, "%x\r\n", size);
    text += line + chunk + "\r\n";
    body += chunk;
  }
  text += "0\r\n\r\n";
  for (size_t piece : {size_t(0), size_t(999), size_t(30000), size_t(65536)}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    // The maximum is exactly the body's size, so the limit may not count any byte twice.
    Outcome out = readResponse(text, piece, false, int(body.size()));
    EXPECT_EQ(out.error, "");
    // EXPECT_TRUE keeps a failure from printing two bodies of more than 130000 bytes.
    EXPECT_TRUE(out.body == body);
  }
}

// A declared body is read into one block of exactly its size, reserved
// before its first byte; chunks grow the block by doubling, so that many
// small chunks cost few moves and the block stays within twice the body.
TEST(HttpResponseReader, DeclaredBodyIsReservedOnceAndChunksGrowByDoubling) {
  // 3 MiB, with the maximum at 8 MiB so the limit plays no part.
  const int size = 3 << 20;
  testsupport::PieceInStream in;
  HttpResponseReader reader;
  reader.setInStream(&in);
  reader.setMaxBodySize(8 << 20);
  in.add("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
  ASSERT_EQ(reader.run(), HttpResponseReader::HeadersRead);
  reader.startBody(false);
  // startBody reserves the whole declared 3 MiB before any byte of the body has come.
  EXPECT_EQ(reader.body().bufferSize(), size);
  const uint8_t* block = reader.body().data();
  std::string piece(64 * 1024, 'p');
  // 48 pieces of 64 KiB make exactly 3 MiB. Each run before a piece is added may only wait.
  for (int sent = 0; sent < size; sent += int(piece.size())) {
    EXPECT_EQ(reader.run(), HttpResponseReader::Wait);
    in.add(piece);
  }
  EXPECT_EQ(reader.run(), HttpResponseReader::Complete);
  // After all 48 pieces the data pointer is unchanged, so the body stayed in its reserved block.
  EXPECT_EQ(reader.body().data(), block) << "the body moved after its reservation";
  EXPECT_EQ(reader.body().bufferSize(), size);

  testsupport::PieceInStream chunkIn;
  HttpResponseReader chunks;
  chunks.setInStream(&chunkIn);
  chunks.setMaxBodySize(8 << 20);
  chunkIn.add("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
  ASSERT_EQ(chunks.run(), HttpResponseReader::HeadersRead);
  chunks.startBody(false);
  int moves = 0;
  const uint8_t* last = chunks.body().data();
  for (int i = 0; i < 1000; i++) {
    // "400" is hex for 1024, so each piece is one whole 1024-byte chunk filled with one letter.
    chunkIn.add("400\r\n" + std::string(1024, char('a' + i % 26)) + "\r\n");
    EXPECT_EQ(chunks.run(), HttpResponseReader::Wait);
    // A changed data pointer counts as one move of the block.
    if (chunks.body().data() != last) moves++;
    last = chunks.body().data();
  }
  chunkIn.add("0\r\n\r\n");
  EXPECT_EQ(chunks.run(), HttpResponseReader::Complete);
  EXPECT_EQ(chunks.received(), 1000 * 1024);
  EXPECT_LE(chunks.body().bufferSize(), 2 * 1000 * 1024);
  // Growing by doubling up to 1024000 bytes takes few moves; 12 is the bound allowed.
  EXPECT_LE(moves, 12);
  // Chunk 999 starts at offset 999 * 1024 and was filled with 'a' + 999 % 26, that is 'a' + 11 =
  // 'l'.
  EXPECT_EQ(chunks.body().data()[999 * 1024], uint8_t('a' + 999 % 26));
}

// The HTTP/1.0 response reads as having "connection: close" although it sent no such header. Its
// Content-Length of 0 completes at once after startBody.
TEST(HttpResponseReader, HttpOneZeroAsksToClose) {
  testsupport::PieceInStream in;
  in.add("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
  HttpResponseReader reader;
  reader.setInStream(&in);
  ASSERT_EQ(reader.run(), HttpResponseReader::HeadersRead);
  EXPECT_STREQ(reader.response().getHeader("connection"), "close");
  reader.startBody(false);
  EXPECT_EQ(reader.run(), HttpResponseReader::Complete);
}

}  // namespace
}  // namespace http
