// Assertion failures: the exception itself, the fatal handler and the
// warning path.

#include "tqcore/base/plat/AssertionFail.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "tqcore/base/plat/Backtrace.h"
#include "tqcore/base/plat/LogSrc.h"

namespace plat {

const char* volatile lastAssertion = nullptr;

namespace {

// Set once the fatal handler has started; never reset.
volatile bool handlerRunning = false;

// The handler's lines go to this source at the error level.
LogSrc assertionLog("Assertion");

void logAssertionLine(const char* prefix, const char* text) {
  assertionLog.error("%s%s", prefix, text);
}

// Logs the call stack (the operating-system layer keeps at most 62 frames).
void logStackTrace() {
  CStrVector lines = os::getBacktrace();
  for (const char* line : lines) logAssertionLine("stacktrace: ", line);
}

}  // namespace

AssertionFail::AssertionFail(const char* expression, const char* file, int line)
    : expression_(expression), file_(file), line_(line) {
  setTypeName("AssertionFail");
  appendMessagef("Assertion '%s' failed at %s:%d", expression ? expression : "",
                 file ? file : "", line);
}

AssertionFail& AssertionFail::appendf(const char* fmt, ...) {
  appendMessage(": ");
  va_list args;
  va_start(args, fmt);
  vappendMessagef(fmt, args);
  va_end(args);
  return *this;
}

void assertionFailed(const AssertionFail& assertion) {
  if (handlerRunning) {
    lastAssertion = assertion.str();
    abort();
  }
  handlerRunning = true;
  fprintf(stderr, "%s\n", assertion.str());
  fflush(stderr);
  try {
    logAssertionLine("", assertion.str());
    logStackTrace();
  } catch (...) {
    // The process is going down anyway; a failing log must not stop that.
  }
  lastAssertion = assertion.str();
  abort();
}

void assertionWarning(const AssertionFail& assertion) {
  try {
    logAssertionLine("Warning: ", assertion.str());
  } catch (...) {
    // A warning must never take the caller down.
  }
}

}  // namespace plat
