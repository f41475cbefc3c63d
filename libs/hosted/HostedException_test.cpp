/*
 * Checks the messages and codes that HostedException builds: from a kind, code and detail; from
 * another exception; from a failed request; and for HTTP statuses. Each case gives the expected
 * code and the full message text, so any change to the tables or to the message format shows up
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "libs/hosted/HostedException.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/io/ProxyError.h"

using hosted::HostedException;

TEST(HostedException, MessagesCodesAndStandardDetails) {
  // A code without a standard detail, or no code at all, leaves the message as "Hosted <kind>
  // error". The 36-character code is cut to 31.
  struct Case {
    int kind;
    const char* code;
    const char* detail;
    const char* wantCode;
    const char* wantMessage;
  } cases[] = {
      {1, "ConfigPkg", nullptr, "ConfigPkg", "Hosted Configuration error: Invalid Bootstrap package"},
      {2, "Network", "lost", "Network", "Hosted Bootstrap error: lost"},
      {4, nullptr, nullptr, "GeneralError", "Hosted Connection-Broker error"},
      {7, "PeerAppData", nullptr, "PeerAppData", "Hosted Peer-to-Peer error: Peer sent invalid handshake"},
      {8, "Custom", nullptr, "Custom", "Hosted Application error"},
      {3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
       "Hosted Discovery error"},
  };
  for (const Case& c : cases) {
    HostedException e(c.kind, c.code, c.detail);
    EXPECT_EQ(c.kind, e.kind());
    EXPECT_STREQ(c.wantCode, e.code());
    EXPECT_STREQ(c.wantMessage, e.str());
    EXPECT_STREQ("Hosted", e.typeName());
    EXPECT_STREQ("", e.proxyErrorCode());
  }
  // The message is cut at the exception's limit, not overrun.
  std::string longDetail(1000, 'x');
  HostedException cut(5, nullptr, longDetail.c_str());
  // Only checks that the text stays under the 1000-character detail, not the exact limit.
  EXPECT_LT(std::string(cut.str()).size(), 1000u);
}

TEST(HostedException, TakingOverAnother) {
  HostedException inner(2, "BED", "Truncated BED");
  // Kind 5 is ignored: the inner Bootstrap error's kind, code and message are kept.
  HostedException outer(5, inner);
  EXPECT_EQ(2, outer.kind());
  EXPECT_STREQ("BED", outer.code());
  EXPECT_STREQ("Hosted Bootstrap error: Truncated BED", outer.str());

  HostedException none(0, "Network", nullptr);
  // An inner error of kind NoError is replaced by a general error of the new kind.
  HostedException general(3, none);
  EXPECT_EQ(3, general.kind());
  EXPECT_STREQ("GeneralError", general.code());
  EXPECT_STREQ("Hosted Discovery error", general.str());
}

TEST(HostedException, FromTheFailureOfARequest) {
  struct Case {
    const plat::Exception* cause;
    const char* detail;
    const char* wantCode;
    const char* wantMessage;
  };
  // -1 maps to "Network" and its standard detail. 418 and 502 are outside the fixed table, so
  // their codes come from their reason phrases.
  http::HttpError notFound(404), teapot(418), badGateway(502), serverError(500), none(-1);
  // A plain exception also appends its own message after the standard detail.
  plat::Exception refused("Connection refused");
  const Case cases[] = {
      {&notFound, nullptr, "HTTPNotFound", "Hosted Bootstrap error: HTTP Not Found"},
      {&teapot, nullptr, "HTTPUnknownError", "Hosted Bootstrap error: HTTP Unknown Error"},
      {&badGateway, nullptr, "HTTPBadGateway", "Hosted Bootstrap error: HTTP Bad Gateway"},
      {&serverError, "try later", "HTTPInternalServerError", "Hosted Bootstrap error: try later"},
      {&none, nullptr, "Network", "Hosted Bootstrap error: Network failure"},
      {&refused, nullptr, "Network", "Hosted Bootstrap error: Network failure: Connection refused"},
  };
  for (const Case& c : cases) {
    HostedException e(HostedException::Bootstrap, *c.cause, c.detail);
    EXPECT_EQ(2, e.kind());
    EXPECT_STREQ(c.wantCode, e.code());
    EXPECT_STREQ(c.wantMessage, e.str());
    EXPECT_STREQ("", e.proxyErrorCode());
  }

  io::ProxyError proxy(io::ProxyError::AuthenticationFailed, "proxy:8080");
  // The proxy error counts as a network failure: its code goes to proxyErrorCode, and its message
  // follows the detail.
  HostedException viaProxy(HostedException::Application, proxy, nullptr);
  EXPECT_STREQ("Network", viaProxy.code());
  EXPECT_STREQ("AuthenticationFailed", viaProxy.proxyErrorCode());
  EXPECT_EQ("Hosted Application error: Network failure: " + std::string(proxy.str()),
            std::string(viaProxy.str()));
}

// The code for 416, "HTTP" plus 28 letters, is cut to 31 characters. The codes for 200 and 505 are
// built from their reason phrases.
TEST(HostedException, CodesOfStatuses) {
  struct Case {
    int status;
    const char* code;
  } cases[] = {{201, "HTTPCreated"}, {308, "HTTPPermanentRedirect"}, {413, "HTTPRequestTooLarge"},
               {429, "HTTPTooManyRequests"}, {503, "HTTPServiceUnavailable"}, {200, "HTTPOK"},
               {505, "HTTPHTTPVersionNotSupported"}, {416, "HTTPRequestedRangeNotSatisfiabl"}, {-1, "Network"}};
  for (const Case& c : cases)
    EXPECT_STREQ(c.code, HostedException::codeForStatus(c.status).str()) << c.status;
}
