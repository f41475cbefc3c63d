#include "tqcore/base/http/HarDocument.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/http/LoggedHeader.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/tqutil/Usage.h"

namespace http {

namespace {

const int64_t TicksPerHarMs = 10000;

// A difference of monotonic ticks in whole milliseconds (toward zero),
// clamped to the 32-bit signed range.
int64_t spanMs(int64_t from, int64_t to) {
  int64_t ms = (to - from) / TicksPerHarMs;
  return std::min<int64_t>(std::max<int64_t>(ms, INT32_MIN), INT32_MAX);
}

plat::JsonObject* newObject(plat::JsonObject* parent, const char* name) {
  plat::JsonObject* object = new plat::JsonObject();
  parent->set(name, object);
  return object;
}

void setEmptyArray(plat::JsonObject* parent, const char* name) {
  parent->set(name, new plat::JsonArray());
}

void addRequest(plat::JsonObject* entry, HttpRequest* request) {
  plat::JsonObject* out = newObject(entry, "request");
  out->setString("method", request->getMethod());
  // The diagnosis file is handed out: what the address carries stays out.
  out->setString("url", io::redactUrl(request->getUri()).c_str());
  out->setString("httpVersion", "HTTP/1.1");
  setEmptyArray(out, "cookies");
  setEmptyArray(out, "headers");
  setEmptyArray(out, "queryString");
  out->setNumber("headersSize", -1);
  out->setNumber("bodySize", request->getRequestBody().length());
}

void addResponse(plat::JsonObject* entry, HttpRequest* request) {
  int status = request->getStatus();
  const HeaderMap& headers = request->getResponseHeaders();
  SharedBody body = request->getResponseBody();
  int64_t bodySize = body ? body->length() : 0;

  plat::JsonObject* out = newObject(entry, "response");
  out->setNumber("status", status);
  out->setString("statusText", httpStatusText(status));
  out->setString("httpVersion", "HTTP/1.1");
  setEmptyArray(out, "cookies");
  out->setString("redirectURL", "");
  plat::JsonArray* list = new plat::JsonArray();
  out->set("headers", list);
  // The diagnosis file is handed out: header values follow the one rule of
  // every log (no sessions, passwords or what an address carries).
  for (const auto& header : headers) {
    plat::JsonObject* item = new plat::JsonObject();
    item->setString("name", header.first.c_str());
    item->setString("value", loggedHeaderValue(header.first, header.second).c_str());
    list->append(item);
  }
  plat::JsonObject* content = newObject(out, "content");
  content->setNumber("size", bodySize);
  auto type = headers.find("Content-Type");
  content->setString("mimeType", type != headers.end()
                                     ? loggedHeaderValue(type->first, type->second).c_str()
                                     : "text/plain");
  out->setNumber("headersSize", -1);
  out->setNumber("bodySize", bodySize);
}

void addTimings(plat::JsonObject* entry, const HarTimings& t) {
  plat::JsonObject* out = newObject(entry, "timings");
  out->setNumber("blocked", t.blocked);
  out->setNumber("dns", -1);
  out->setNumber("connect", t.connect);
  out->setNumber("send", 0);
  out->setNumber("wait", t.wait);
  out->setNumber("receive", 0);
}

}  // namespace

plat::String harTime(int64_t ticks) {
  struct tm tm;
  plat::timeToTmUtc(tm, ticks);
  plat::DString text;
  plat::formatTime(text, "%Y-%m-%dT%H:%M:%S", tm);
  int64_t ms = (ticks / TicksPerHarMs) % 1000;
  if (ms < 0)
    ms += 1000;
  return plat::String::format("%s.%03d+00:00", text.str(), int(ms));
}

HarTimings harTimings(int64_t start, int64_t connect, int64_t send, int64_t end) {
  HarTimings t;
  t.blocked = spanMs(start, connect != -1 ? connect : send);
  t.connect = connect != -1 ? spanMs(connect, send) : -1;
  t.wait = spanMs(send, end);
  t.total = t.blocked + std::max<int64_t>(t.connect, 0) + t.wait;
  return t;
}

HarDocument& HarDocument::instance() {
  static std::unique_ptr<HarDocument> document(new HarDocument());
  return *document;
}

HarDocument::HarDocument()
    : pages_(new plat::JsonArray()), entries_(new plat::JsonArray()) {
  plat::JsonObject* log = newObject(this, "log");
  log->setString("version", "1.2");
  plat::JsonObject* creator = newObject(log, "creator");
  creator->setString("name", os::AppInfo::getDisplayNameWithMark(true));
  creator->setString("version", tqutil::productVersion.get());
  log->set("pages", pages_);
  log->set("entries", entries_);
}

HarDocument::~HarDocument() {
  pages_.reset();
  entries_.reset();
  properties.clear();
}

plat::String HarDocument::addPage(int64_t creationTime) {
  plat::JsonArray* pages = pages_->asArray();
  int n = pages->size();
  plat::String id = plat::String::format("client_%d", n);
  plat::JsonObject* page = new plat::JsonObject();
  pages->append(page);
  page->setString("startedDateTime", harTime(creationTime).str());
  page->setString("id", id.str());
  page->setString("title", plat::String::format("%s, client %d",
                                                os::AppInfo::getDisplayNameWithMark(true), n)
                               .str());
  plat::JsonObject* timings = newObject(page, "pageTimings");
  timings->setNumber("onContentLoad", -1);
  timings->setNumber("onLoad", -1);
  return id;
}

void HarDocument::addEntry(const char* pageId, HttpRequest* request) {
  HarTimings timings = harTimings(request->getStartTime(), request->getConnectTime(),
                                  request->getSendTime(), request->getEndTime());
  // The start on the wall clock: now, less the time since the start.
  int64_t started = plat::timeNow() + request->getStartTime() - plat::monotonicNow();

  std::unique_ptr<plat::JsonObject> entry(new plat::JsonObject());
  entry->setString("startedDateTime", harTime(started).str());
  entry->setString("pageref", pageId);
  entry->setNumber("time", timings.total);
  addRequest(entry.get(), request);
  addResponse(entry.get(), request);
  addTimings(entry.get(), timings);
  entry->set("cache", new plat::JsonObject());
  entries_->asArray()->append(entry.release());
}

}  // namespace http
