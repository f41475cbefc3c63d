// Internal consistency checks: the AssertionFail exception, the fatal
// handler that reports it and aborts, the non-fatal warning path, and the
// check-site macros that name the source file from the tree root.
#pragma once

#include <cstddef>

#include "tqcore/base/plat/Exception.h"

namespace plat {

// A failed check: "Assertion '<expression>' failed at <file>:<line>",
// optionally followed by ": <detail>"; type name "AssertionFail".
// expression and file must outlive the object (the check site's literals).
class AssertionFail : public Exception {
public:
  AssertionFail(const char* expression, const char* file, int line);

  // Appends ": " and the formatted detail; returns this object so that a
  // check site can build, add a detail and hand over in one expression.
  AssertionFail& appendf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  const char* expression() const { return expression_; }
  const char* file() const { return file_; }
  int line() const { return line_; }

private:
  const char* expression_;
  const char* file_;
  int line_;
};

// The fatal handler: writes the message to standard error, logs it with a
// stack trace and aborts. A check failing while the handler runs aborts at
// once without a second message.
[[noreturn]] void assertionFailed(const AssertionFail& assertion);

// The non-fatal path: logs "Warning: <message>" and returns.
void assertionWarning(const AssertionFail& assertion);

// The message of the last fatal assertion, kept for post-mortem inspection.
extern const char* volatile lastAssertion;

// A source path with its extension removed, built at compile time from
// __FILE__ ("tqcore/base/plat/Utf8.cpp" gives "tqcore/base/plat/Utf8").
template <size_t N>
struct SourcePath {
  constexpr explicit SourcePath(const char (&file)[N]) {
    size_t end = N - 1;
    for (size_t i = N - 1; i > 0; --i) {
      if (file[i - 1] == '/') break;
      if (file[i - 1] == '.') { end = i - 1; break; }
    }
    for (size_t i = 0; i < end; ++i) path[i] = file[i];
    path[end] = 0;
  }
  char path[N] = {};
};

}  // namespace plat

// The check site's source path from the tree root, without extension.
#define PLAT_SOURCE_PATH                                                  \
  ([]() -> const char* {                                                  \
    static constexpr ::plat::SourcePath<sizeof(__FILE__)> platSrc_(__FILE__); \
    return platSrc_.path;                                                 \
  }())

// A plat::AssertionFail for this source line with the given expression text.
#define PLAT_ASSERTION(exprText) ::plat::AssertionFail((exprText), PLAT_SOURCE_PATH, __LINE__)

// Fatal check: PLAT_ASSERT(fdMgr) aborts with "Assertion 'fdMgr' failed at ...".
#define PLAT_ASSERT(expr)                                   \
  do {                                                      \
    if (!(expr)) ::plat::assertionFailed(PLAT_ASSERTION(#expr)); \
  } while (0)

// Fatal check with a printf-style detail appended to the message.
#define PLAT_ASSERT_MSG(expr, ...)                                            \
  do {                                                                        \
    if (!(expr)) ::plat::assertionFailed(PLAT_ASSERTION(#expr).appendf(__VA_ARGS__)); \
  } while (0)

// Throwing check: the plat::AssertionFail is thrown as an ordinary exception.
#define PLAT_ASSERT_THROW(expr)                      \
  do {                                               \
    if (!(expr)) throw PLAT_ASSERTION(#expr);        \
  } while (0)
