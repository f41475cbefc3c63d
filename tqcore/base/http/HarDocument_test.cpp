#include "tqcore/base/http/HarDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/LoopTest.h"
#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Time.h"

namespace http {
namespace {

const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"), true);

const int64_t Ms = plat::TicksPerMs;

// A finished request with the values the document reads.
class FinishedRequest : public HttpRequest {
public:
  void setTimeout(int) override {}
  void setCredentials(const char*, const char*) override {}
  void setMaxBodySize(int) override {}
  void setHeader(const char* name, const char* value) override { requestHeaders[name] = value; }
  void setBody(const char*, const plat::MBuf<unsigned char>&) override {}
  void setCloseConnection() override {}
  void start(HttpCallback*) override {}
  int getState() override { return Complete; }
  const char* getUri() override { return "http://h:80/a?b"; }
  const char* getMethod() override { return "POST"; }
  const plat::MBuf<unsigned char>& getRequestBody() override { return requestBody; }
  const HeaderMap& getRequestHeaders() override { return requestHeaders; }
  int64_t getStartTime() override { return started; }
  int64_t getConnectTime() override { return connect; }
  int64_t getSendTime() override { return send; }
  int64_t getEndTime() override { return end; }
  int getStatus() override { return 404; }
  const HeaderMap& getResponseHeaders() override { return responseHeaders; }
  SharedBody getResponseBody() override { return body; }
  int getProgress(int* total) override {
    *total = -1;
    return 0;
  }

  int64_t started = 0, connect = -1, send = 0, end = 0;
  plat::MBuf<unsigned char> requestBody;
  HeaderMap requestHeaders, responseHeaders;
  SharedBody body;
};

std::string text(const plat::JsonPtr& value) { return value->toString().str(); }

// The member names of an object in their order, separated by blanks.
std::string names(plat::JsonObject* object) {
  std::string out;
  for (const auto& property : object->properties)
    out += (out.empty() ? "" : " ") + std::string(property.name.str());
  return out;
}

plat::JsonObject* log(HarDocument& document) { return document.get("log")->asObject(); }

TEST(HarDocument, FreshDocumentHasTheLogMembersInOrder) {
  HarDocument document;
  ASSERT_EQ(document.properties.size(), 1u);
  plat::JsonObject* root = log(document);
  ASSERT_EQ(root->properties.size(), 4u);
  const char* names[] = {"version", "creator", "pages", "entries"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(root->properties[size_t(i)].name.str(), names[i]);
  EXPECT_EQ(text(root->get("version")), "\"1.2\"");
  EXPECT_EQ(text(root->get("creator")->asObject()->get("name")), "\"ploxaconnectsetup®\"");
  EXPECT_EQ(root->getArray("pages")->size(), 0);
  EXPECT_EQ(root->getArray("entries")->size(), 0);
}

TEST(HarDocument, EachClientGetsANumberedPage) {
  HarDocument document;
  int64_t created = plat::makeTime(2024, 5, 6, 7, 8, 9);
  EXPECT_STREQ(document.addPage(created).str(), "client_0");
  EXPECT_STREQ(document.addPage(created + 1500 * Ms).str(), "client_1");

  plat::JsonArray* pages = log(document)->getArray("pages");
  ASSERT_EQ(pages->size(), 2);
  plat::JsonObject* second = pages->get(1)->asObject();
  EXPECT_EQ(text(second->get("startedDateTime")), "\"2024-05-06T07:08:10.500+00:00\"");
  EXPECT_EQ(text(second->get("id")), "\"client_1\"");
  EXPECT_EQ(text(second->get("title")), "\"ploxaconnectsetup®, client 1\"");
  EXPECT_EQ(text(second->get("pageTimings")), "{\n  \"onContentLoad\":-1,\n  \"onLoad\":-1\n}");
}

TEST(HarDocument, TimeTextIsUtcWithMilliseconds) {
  int64_t second = plat::makeTime(2024, 5, 6, 7, 8, 9);
  struct Case {
    int64_t ticks;
    const char* text;
  } cases[] = {
      {second + 12345000, "2024-05-06T07:08:10.234+00:00"},
      {second, "2024-05-06T07:08:09.000+00:00"},
      {second + 9999, "2024-05-06T07:08:09.000+00:00"},
      {0, "1601-01-01T00:00:00.000+00:00"},
  };
  for (const Case& c : cases) EXPECT_STREQ(harTime(c.ticks).str(), c.text) << c.ticks;
}

TEST(HarDocument, TimingsFromTheRequestTimes) {
  const int64_t start = 5000 * Ms;
  struct Case {
    int64_t connect, send, end;
    int64_t blocked, connectMs, wait, total;
  } cases[] = {
      // A new connection: connected after 20 ms, sent after 50, done after 80.
      {start + 20 * Ms, start + 50 * Ms, start + 80 * Ms, 20, 30, 30, 80},
      // A reused connection has no connect time.
      {-1, start + 5 * Ms, start + 45 * Ms, 5, -1, 40, 45},
      // Fractions of a millisecond are dropped.
      {start + 19999, start + 39999, start + 49999, 1, 2, 1, 4},
      // A span beyond 32 bits of milliseconds is clamped.
      {-1, start, start + (int64_t(1) << 50), 0, -1, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    HarTimings t = harTimings(start, c.connect, c.send, c.end);
    EXPECT_EQ(t.blocked, c.blocked) << c.connect;
    EXPECT_EQ(t.connect, c.connectMs) << c.connect;
    EXPECT_EQ(t.wait, c.wait) << c.connect;
    EXPECT_EQ(t.total, c.total) << c.connect;
  }
}

TEST(HarDocument, EntryDescribesTheExchange) {
  testsupport::FakeClock clock;
  HarDocument document;
  FinishedRequest request;
  request.started = clock.now() - 1500 * Ms;
  request.connect = request.started + 20 * Ms;
  request.send = request.started + 50 * Ms;
  request.end = request.started + 80 * Ms;
  request.requestBody.append(reinterpret_cast<const unsigned char*>("abc"), 3);
  request.setHeader("Authorization", "Basic dTpw");
  request.responseHeaders["x-b"] = "2";
  request.responseHeaders["Set-Cookie"] = "session=secret1";
  request.responseHeaders["proxy-authorization"] = "Basic secret2";
  request.responseHeaders["A"] = "1";
  request.body.reset(new plat::MBuf<unsigned char>());
  request.body->append(reinterpret_cast<const unsigned char*>("12345"), 5);

  int64_t before = plat::timeNow();
  document.addEntry("client_0", &request);
  int64_t after = plat::timeNow();

  plat::JsonArray* entries = log(document)->getArray("entries");
  ASSERT_EQ(entries->size(), 1);
  plat::JsonObject* entry = entries->get(0)->asObject();
  EXPECT_EQ(names(entry), "startedDateTime pageref time request response timings cache");
  EXPECT_EQ(names(entry->get("response")->asObject()),
            "status statusText httpVersion cookies redirectURL headers content headersSize bodySize");
  std::string started = entry->get("startedDateTime")->asString()->str();
  EXPECT_GE(started, harTime(before - 1500 * Ms).str());
  EXPECT_LE(started, harTime(after - 1500 * Ms).str());
  EXPECT_EQ(text(entry->get("pageref")), "\"client_0\"");
  EXPECT_EQ(text(entry->get("time")), "80");

  const char* expected = R"({
  "method":"POST",
  "url":"http://h:80/a?<redacted>",
  "httpVersion":"HTTP/1.1",
  "cookies":[],
  "headers":[],
  "queryString":[],
  "headersSize":-1,
  "bodySize":3
})";
  EXPECT_EQ(text(entry->get("request")), expected);

  plat::JsonObject* response = entry->get("response")->asObject();
  EXPECT_EQ(text(response->get("status")), "404");
  EXPECT_EQ(text(response->get("statusText")), "\"Not Found\"");
  EXPECT_EQ(text(response->get("redirectURL")), "\"\"");
  std::string headers = text(response->get("headers"));
  EXPECT_EQ(headers.find("secret"), std::string::npos) << headers;
  plat::JsonArray* list = response->getArray("headers");
  ASSERT_EQ(list->size(), 4);
  const char* order[][2] = {{"A", "1"},
                            {"proxy-authorization", io::RedactedMarker},
                            {"Set-Cookie", io::RedactedMarker},
                            {"x-b", "2"}};
  for (int i = 0; i < 4; i++) {
    plat::JsonObject* h = list->get(i)->asObject();
    EXPECT_STREQ(h->get("name")->asString()->str(), order[i][0]);
    EXPECT_STREQ(h->get("value")->asString()->str(), order[i][1]);
  }
  plat::JsonObject* content = response->get("content")->asObject();
  EXPECT_EQ(text(content->get("size")), "5");
  EXPECT_EQ(text(content->get("mimeType")), "\"text/plain\"");
  EXPECT_EQ(text(response->get("bodySize")), "5");

  const char* timings = R"({
  "blocked":20,
  "dns":-1,
  "connect":30,
  "send":0,
  "wait":30,
  "receive":0
})";
  EXPECT_EQ(text(entry->get("timings")), timings);
  EXPECT_EQ(text(entry->get("cache")), "{}");

  request.responseHeaders["content-type"] = "application/json";
  request.body.reset();
  document.addEntry("client_0", &request);
  plat::JsonObject* second = entries->get(1)->asObject()->get("response")->asObject();
  EXPECT_EQ(text(second->get("content")->asObject()->get("mimeType")), "\"application/json\"");
  EXPECT_EQ(text(second->get("bodySize")), "0");
}

TEST(HarDocument, NoSecretOfTheAnswerReachesTheFile) {
  HarDocument document;
  FinishedRequest request;
  request.setHeader("Authorization", "Bearer REQUEST-TOKEN");
  HeaderMap& h = request.responseHeaders;
  h["Location"] = "https://u:PW1@next.example/cb?ticket=TICKET1&state=STATE1#FRAG1";
  h["Content-Location"] = "/doc?sig=SIG1";
  h["Refresh"] = "5; url=https://h/r?ticket=TICKET2";
  h["Link"] = "<https://h/l?token=TOKEN1>; rel=\"next\"";
  h["X-Upstream"] = "https://USER2:PW2@h/";
  h["X-Auth-Token"] = "TOKEN2";
  h["Content-Type"] = "text/html; from=https://h/?state=STATE2";
  request.body.reset(new plat::MBuf<unsigned char>());
  document.addEntry("client_0", &request);

  std::string file = document.toString().str();
  for (const char* planted : {"REQUEST-TOKEN", "PW1", "TICKET1", "STATE1", "FRAG1", "SIG1", "TICKET2",
                              "TOKEN1", "USER2", "PW2", "TOKEN2", "STATE2"})
    EXPECT_EQ(file.find(planted), std::string::npos) << planted << " in\n" << file;
  plat::JsonObject* response =
      log(document)->getArray("entries")->get(0)->asObject()->get("response")->asObject();
  plat::JsonArray* list = response->getArray("headers");
  std::string location;
  for (int i = 0; i < list->size(); i++) {
    plat::JsonObject* item = list->get(i)->asObject();
    if (std::string(item->get("name")->asString()->str()) == "Location")
      location = item->get("value")->asString()->str();
  }
  EXPECT_EQ(location, "https://<redacted>@next.example/cb?ticket=<redacted>&state=<redacted>");
  EXPECT_EQ(text(response->get("content")->asObject()->get("mimeType")),
            "\"text/html; from=https://h/?state=<redacted>\"");
}

}  // namespace
}  // namespace http
