/*
 * Tests the header parsers by feeding a testsupport::PieceInStream, either all at once or one byte
 * per retry after each block. The tests check the parsed status, version, request fields and
 * joined header values. They also cover the exact error texts, the 499-line and 8192-byte limits,
 * and a second block read into the same map. Finally they check the number and trim helpers and
 * the status reason phrases of HttpError.
 */
#include "tqcore/base/http/HttpHeaderParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "testsupport/PieceInStream.h"
#include "tqcore/base/http/HttpError.h"

namespace http {
namespace {

using namespace std::string_literals;

// Feeds text to a response parser one byte at a time, retrying after each
// block, as a server's bytes trickle in; returns the error text or "".
std::string parseTrickled(HttpResponseHeaderParser& parser, testsupport::PieceInStream& in,
                          const std::string& text) {
  parser.setInStream(&in);
  // i counts the bytes handed over so far; each rdr::BlockException adds the next byte and calls
  // readHeaders again.
  for (size_t i = 0;; i++) {
    try {
      parser.readHeaders();
      return "";
    } catch (rdr::BlockException&) {
      // Every byte has been given and the parser still wants more, so the block never ended.
      if (i >= text.size()) return "blocked";
      in.add(text.substr(i, 1));
    } catch (HttpParseException& e) {
      // Every parse error must carry the "HttpParse" type name, not just the expected message.
      EXPECT_STREQ(e.typeName(), "HttpParse");
      return e.str();
    }
  }
}

std::string parseWhole(const std::string& text) {
  testsupport::PieceInStream in;
  in.add(text);
  HttpResponseHeaderParser parser(&in);
  try {
    parser.readHeaders();
    return "";
  } catch (rdr::BlockException&) {
    // The whole text was already present, so blocking means no empty line ended the block.
    return "blocked";
  } catch (HttpParseException& e) {
    return e.str();
  }
}

TEST(HttpHeaderParser, ReadsABlockThatArrivesByteByByte) {
  // "x-a" repeats "X-A" in another case, "Via:" has an empty value, and "body" follows the empty
  // line.
  std::string text =
      "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-A: a\r\nx-a:\t b \r\nVia:\r\n\r\nbody";
  testsupport::PieceInStream in;
  HttpResponseHeaderParser parser;
  ASSERT_EQ(parseTrickled(parser, in, text), "");
  EXPECT_STREQ(parser.version(), "HTTP/1.1");
  EXPECT_EQ(parser.status(), 200);
  EXPECT_STREQ(parser.getHeader("content-length"), "4");
  // The later line first; leading blanks dropped, trailing ones kept.
  EXPECT_STREQ(parser.getHeader("X-A"), "b ,a");
  // An empty value is "", unlike a missing header, which gives null.
  EXPECT_STREQ(parser.getHeader("via"), "");
  EXPECT_EQ(parser.getHeader("Missing"), nullptr);
  // The body is left for the caller.
  in.add("b");
  // Bytes of "body" were never fed because parsing stopped at the empty line, so the next byte
  // read is the one added here.
  EXPECT_EQ(in.readU8(), 'b');
}

TEST(HttpHeaderParser, FirstLines) {
  struct Case {
    const char* line;
    bool ok;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 OK", true, 200},   {"HTTP/1.1 204 ", true, 204},
      {"HTTP/1.0 999 x y", true, 999},  {"HTTP/1.1 200", false, 0},
      {"HTTP/1.1 99 Low", false, 0},    {"HTTP/1.1 1000 High", false, 0},
      {"HTTP/1.1 20x OK", false, 0},    {"HTTP/1.1 +20 OK", false, 0},
      {" 200 OK", false, 0},            {"HTTP/1.1  200 OK", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::PieceInStream in;
    // The empty line ends the block, so readHeaders needs no more input.
    in.add(std::string(c.line) + "\r\n\r\n");
    HttpResponseHeaderParser parser(&in);
    if (c.ok) {
      parser.readHeaders();
      EXPECT_EQ(parser.status(), c.status);
    } else {
      try {
        parser.readHeaders();
        ADD_FAILURE() << "accepted";
      } catch (HttpParseException& e) {
        EXPECT_STREQ(e.str(), "Bad first line");
      }
    }
  }
}

TEST(HttpHeaderParser, RefusesMalformedBlocks) {
  // "A: " plus 8193 bytes is 8196, over the 8192 limit; with 8189 bytes the line is exactly 8192
  // and passes.
  std::string big(8193, 'a');
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nNoColon\r\n\r\n", "No colon in header"},
      {"HTTP/1.1 200 OK\r\nA: b\r\n  folded: c\r\n\r\n", "Unsupported 'obs-fold' header"},
      {"HTTP/1.1 200 OK\r\nA: b\r\n\tx\r\n\r\n", "No colon in header"},
      {"HTTP/1.1 200 OK\r\nA: \0b\r\n\r\n"s, "Line has embedded nul"},
      {"HTTP/1.1 200 OK\r\nA: " + big + "\r\n\r\n", "Line exceeds maximum length"},
      {"HTTP/1.1 200 OK\r\nA: " + big.substr(0, 8189) + "\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nA: b\r\n", "blocked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(parseWhole(c.text), c.error);
  }
}

TEST(HttpHeaderParser, AcceptsAtMost499HeaderLines) {
  std::string lines;
  // 499 header lines plus the first line make 500 and pass; one more header line throws.
  for (int i = 0; i < 499; i++) lines += "H" + std::to_string(i) + ": v\r\n";
  EXPECT_EQ(parseWhole("HTTP/1.1 200 OK\r\n" + lines + "\r\n"), "");
  EXPECT_EQ(parseWhole("HTTP/1.1 200 OK\r\n" + lines + "H: v\r\n\r\n"), "Too many headers");
}

TEST(HttpHeaderParser, ReadsASecondBlockIntoTheSameMap) {
  testsupport::PieceInStream in;
  in.add("HTTP/1.1 200 OK\r\nA: 1\r\n\r\n");
  HttpResponseHeaderParser parser(&in);
  parser.readHeaders();
  in.add("A: 2\r\nT: x\r\n\r\n");
  parser.readHeaders();
  EXPECT_STREQ(parser.getHeader("A"), "2,1");
  EXPECT_STREQ(parser.getHeader("t"), "x");
  // First line, A: 1, A: 2 and T: x; the empty lines are not counted.
  EXPECT_EQ(parser.lineCount(), 4);
}

TEST(HttpRequestHeaderParser, SplitsAndCutsTheRequestLine) {
  testsupport::PieceInStream in;
  // The method field holds 15 characters plus the nul, so "GETTINGVERYLONGMETHOD" is cut to
  // "GETTINGVERYLONG".
  in.add("GETTINGVERYLONGMETHOD /a?b HTTP/1.1\r\nHost: h:80\r\n\r\n");
  HttpRequestHeaderParser parser(&in);
  parser.readHeaders();
  EXPECT_STREQ(parser.method(), "GETTINGVERYLONG");
  EXPECT_STREQ(parser.target(), "/a?b");
  EXPECT_STREQ(parser.version(), "HTTP/1.1");
  EXPECT_STREQ(parser.getHeader("HOST"), "h:80");

  testsupport::PieceInStream in2;
  // "/" is not followed by a blank, so the target part fails and the first line is refused.
  in2.add("GET /\r\n\r\n");
  HttpRequestHeaderParser parser2(&in2);
  EXPECT_THROW(parser2.readHeaders(), HttpParseException);
}

TEST(HttpHeaderParser, NumbersInHeaderValues) {
  struct Case {
    const char* text;
    int base;
    int max;
    int64_t expected;
  } cases[] = {
      {"0", 10, 0, 0},          {"100", 10, 100, 100},      {"101", 10, 100, -1},
      {"2147483647", 10, INT_MAX, INT_MAX}, {"2147483648", 10, INT_MAX, -1},
      {"99999999999999999999", 10, INT_MAX, -1},
      {"", 10, 5, -1},          {"+1", 10, 5, -1},          {"1 2", 10, 50, -1},
      {"a", 10, 50, -1},        {"1aF", 16, 1000, 431},     {"7fffffff", 16, INT_MAX, INT_MAX},
      {"80000000", 16, INT_MAX, -1}, {"g", 16, 50, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseWholeNumber(c.text, c.base, c.max), c.expected) << c.text << " base " << c.base;

  // Content-Length: decimal only, blanks and line ends around it dropped.
  EXPECT_EQ(parseContentLength(" \t12\r\n", 100), 12);
  EXPECT_EQ(parseContentLength(" \t ", 100), -1);
  // Content-Length is decimal only, so the hex digit "f" fails.
  EXPECT_EQ(parseContentLength("1f", 100), -1);
  EXPECT_EQ(parseContentLength("-1", 100), -1);
  EXPECT_EQ(trimmedHeaderValue("\r\n chunked \t"), "chunked");
}

TEST(HttpError, MessageTypeAndReasonPhrases) {
  // The message joins the status and its reason phrase, and the type name carries the number.
  HttpError e(404);
  EXPECT_STREQ(e.str(), "HTTP status 404 (Not Found)");
  EXPECT_STREQ(e.typeName(), "HttpStatus404");
  EXPECT_EQ(e.status(), 404);
  struct Case {
    int status;
    const char* text;
  } cases[] = {{413, "Request Entity Too Large"}, {414, "Request-URI Too Long"},
               {416, "Requested Range Not Satisfiable"}, {308, "Permanent Redirect"},
               {431, "Request Header Fields Too Large"}, {505, "HTTP Version Not Supported"},
               {306, "Unknown Error"}, {418, "Unknown Error"}, {600, "Unknown Error"}};
  for (const Case& c : cases) EXPECT_STREQ(httpStatusText(c.status), c.text) << c.status;
}

}  // namespace
}  // namespace http
