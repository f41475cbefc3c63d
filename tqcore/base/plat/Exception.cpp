// The exception base and the platform layer's exceptions. Every text is
// formatted into the object's own arrays, cut at a UTF-8 boundary.

#include "tqcore/base/plat/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/LogTextFilter.h"
#include "tqcore/base/plat/StrUtil.h"

namespace plat {

namespace {

// strerror_r comes in two flavours; both end up as a text pointer here.
// The GNU one returns the text (possibly not in buf)...
[[maybe_unused]] const char* errorText(char* result, char*) { return result; }
// ...the XSI one returns 0 on success and fills buf.
[[maybe_unused]] const char* errorText(int result, char* buf) { return result == 0 ? buf : nullptr; }

}  // namespace

volatile bool BadUtf8::assertOnBadUtf8 = false;

namespace {

// "_BadUtf8Assert" drives BadUtf8::assertOnBadUtf8: the flag is what the
// exception reads, so that any thread can build one without touching the
// parameter.
class BadUtf8AssertListener : public ParameterChangedCallback {
public:
  explicit BadUtf8AssertListener(BoolParameter& param) : param_(param) { param_.addListener(this); }
  void parameterChanged(ConfigParameter*, int) override { BadUtf8::assertOnBadUtf8 = param_.getValue(); }

private:
  BoolParameter& param_;
};

BoolParameter badUtf8Assert("_BadUtf8Assert", "Make bad UTF-8 cause an assertion failure for debugging",
                            false);
BadUtf8AssertListener badUtf8AssertListener(badUtf8Assert);

}  // namespace

Exception::Exception(const char* text) {
  msg_[0] = 0;
  appendMessage(text);
}

Exception::Exception(int, const char* fmt, ...) {
  msg_[0] = 0;
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
}

String Exception::displayText() const {
  if (typeName_.empty()) return String(msg_);
  return String::format("[%s] %s", typeName_.str(), msg_);
}

void Exception::appendMessage(const char* text, int maxLen) {
  size_t length = strlen(msg_);
  size_t added = strLenN(text, maxLen);
  if (length + added < sizeof(msg_)) {
    strAppend(msg_, sizeof(msg_), text, maxLen);
    return;
  }
  // Only what filterAndCut reads of the whole text is put together.
  std::string head(msg_, length);
  head.append(text, std::min(added, filterAndCutReads(sizeof(msg_) - 1) - length));
  cutFiltered(head.data(), head.size());
}

void Exception::appendMessagef(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
}

void Exception::vappendMessagef(const char* fmt, va_list args) {
  // Formatted once, after the message, as far as filterAndCut reads of the
  // whole: formatting a long text again would count all of it once more.
  char whole[filterAndCutReads(MessageSize - 1) + 1];
  size_t length = strlen(msg_);
  memcpy(whole, msg_, length);
  int count = vsnprintf(whole + length, sizeof(whole) - length, fmt, args);
  if (count < 0) return;
  if (length + size_t(count) < sizeof(msg_)) {
    memcpy(msg_ + length, whole + length, size_t(count) + 1);
    return;
  }
  cutFiltered(whole, std::min(length + size_t(count), sizeof(whole) - 1));
}

void Exception::cutFiltered(const char* whole, size_t length) {
  // The filter sees what the cut keeps, with an address that runs across
  // it whole: cut first, an address cut short of its "@" would read as a
  // host, and its user and password would pass every later filter.
  std::string kept = filterAndCut(whole, length, sizeof(msg_) - 1);
  memcpy(msg_, kept.data(), kept.size());
  msg_[kept.size()] = 0;
}

void Exception::setTypeName(const char* fmt, ...) {
  typeName_.clear();
  va_list args;
  va_start(args, fmt);
  typeName_.vappendFormat(fmt, args);
  va_end(args);
}

ExceptionFmt::ExceptionFmt(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
}

SystemException::SystemException(const char* text, int errorNumber) : errorNumber_(0) {
  appendMessage(text);
  setError(errorNumber);
}

void SystemException::setError(int errorNumber) {
  errorNumber_ = errorNumber;
  setTypeName("System-%d", errorNumber);
  if (msg_[0]) appendMessage(": ");
  const char* text;
  char buf[MessageSize];
  if (errorNumber == 0) {
    text = "Success";
  } else {
    buf[0] = 0;
    text = errorText(strerror_r(errorNumber, buf, sizeof(buf)), buf);
    // glibc answers "Unknown error N" for numbers it has no text for.
    if (!text || !*text || strncmp(text, "Unknown error", 13) == 0) text = "Unknown error";
  }
  appendMessage(text);
  appendMessagef(" (%d)", errorNumber);
}

StdlibException::StdlibException(const char* fmt, ...) {
  // Formatting may itself set errno; keep the caller's.
  int errorNumber = errno;
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  setError(errorNumber);
}

SystemExceptionFmt::SystemExceptionFmt(const char* fmt, int errorNumber, ...) {
  va_list args;
  va_start(args, errorNumber);
  vappendMessagef(fmt, args);
  va_end(args);
  setError(errorNumber);
}

BadUtf8::BadUtf8(const char* text) : Exception(text) { checkAssert(); }

BadUtf8::BadUtf8(int, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  checkAssert();
}

void BadUtf8::checkAssert() {
  if (assertOnBadUtf8) assertionFailed(PLAT_ASSERTION("BadUtf8").appendf("%s", msg_));
}

}  // namespace plat
