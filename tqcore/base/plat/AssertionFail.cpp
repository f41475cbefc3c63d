// Assertion failures: the exception itself, the fatal handler and the
// warning path.

#include "tqcore/base/plat/AssertionFail.h"

#include <execinfo.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "tqcore/base/plat/LogSrc.h"

namespace plat {

const char* volatile lastAssertion = nullptr;

namespace {

// Set once the fatal handler has started; never reset.
volatile bool handlerRunning = false;

const int MaxStackFrames = 62;

// The handler's lines go to this source at the error level.
LogSrc assertionLog("Assertion");

void logAssertionLine(const char* prefix, const char* text) {
  assertionLog.error("%s%s", prefix, text);
}

// Logs the call stack, at most MaxStackFrames frames, without this frame.
void logStackTrace() {
  void* frames[MaxStackFrames + 1];
  int count = backtrace(frames, MaxStackFrames + 1);
  if (count <= 1) return;
  char** lines = backtrace_symbols(frames + 1, count - 1);
  if (!lines) return;
  for (int i = 0; i < count - 1; ++i) logAssertionLine("stacktrace: ", lines[i]);
  free(lines);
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
