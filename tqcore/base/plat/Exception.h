// The exception base of the whole system and the platform layer's own
// exceptions. Texts live in fixed arrays inside the object, so building an
// exception allocates nothing while its text fits; a longer text is
// filtered and cut by plat::filterAndCut (LogTextFilter.h).
#pragma once

#include <cstdarg>
#include <string>

#include "tqcore/base/plat/SmallStr.h"
#include "tqcore/base/plat/String.h"

namespace plat {

// Base of every thrown error: a message of at most 255 bytes and a type
// name of at most 63 bytes (empty unless a subclass sets one).
class Exception {
public:
  static const int MessageSize = 256;

  // message = text cut to 255 bytes; a null text gives an empty message.
  explicit Exception(const char* text);
  // The int only selects this overload: message = the formatted text.
  // throw plat::Exception(0, "Parameter %s not found", name);
  Exception(int, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  virtual ~Exception() {}

  // The message, never null.
  const char* str() const { return msg_; }
  // The type name ("System-2", "TimedOut", ...), empty when not set.
  const char* typeName() const { return typeName_.str(); }
  // The text to show: "[type] message", or the message alone when the type
  // name is empty, e.g. "[System-2] fileOpenFd(/x): No such file or directory (2)".
  String displayText() const;

protected:
  // Empty message and type name, for subclasses that fill them.
  Exception() { msg_[0] = 0; }
  // Bounded appends to the message.
  void appendMessage(const char* text, int maxLen = -1);
  void appendMessagef(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void vappendMessagef(const char* fmt, va_list args);
  // Makes the message the first length bytes of whole (a text longer than
  // the message) through the log's text filter, cut to 255 bytes, as
  // plat::filterAndCut gives them.
  void cutFiltered(const char* whole, size_t length);
  // Replaces the type name by the formatted text.
  void setTypeName(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  char msg_[MessageSize];
  FixedStr64 typeName_;
};

// An exception with a printf-style message: throw plat::ExceptionFmt("Invalid Uuid '%s'", s);
class ExceptionFmt : public Exception {
public:
  explicit ExceptionFmt(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// A failure with a system error number: message "text: <system text> (N)",
// type name "System-N".
class SystemException : public Exception {
public:
  // message = text, then completed for errorNumber by setError.
  SystemException(const char* text, int errorNumber);

  // Stores the number, sets the type name "System-%d", appends ": " (when the
  // message is not empty), the system's text for the number ("Success" for 0,
  // "Unknown error" when there is none) and " (%d)".
  void setError(int errorNumber);
  int errorNumber() const { return errorNumber_; }

protected:
  SystemException() : errorNumber_(0) {}

private:
  int errorNumber_;
};

// A C-library failure: the formatted text completed with the current errno.
class StdlibException : public SystemException {
public:
  explicit StdlibException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// The formatted text completed with the error number given.
class SystemExceptionFmt : public SystemException {
public:
  SystemExceptionFmt(const char* fmt, int errorNumber, ...) __attribute__((format(printf, 2, 4)));
};

// A text that is not a valid number.
class BadNum : public Exception {
public:
  explicit BadNum(const char* text) : Exception(text) {}
};

// Text that must be valid UTF-8 and is not. When assertOnBadUtf8 is on
// (the "_BadUtf8Assert" parameter), building one is a fatal assertion
// carrying the message instead.
class BadUtf8 : public Exception {
public:
  explicit BadUtf8(const char* text);
  // The int only selects this overload: message = the formatted text.
  BadUtf8(int, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  // Set from the "_BadUtf8Assert" parameter by the configuration layer.
  static volatile bool assertOnBadUtf8;

private:
  void checkAssert();
};

// A wait that ran out of time.
class TimedOut : public Exception {
public:
  explicit TimedOut(const char* text) : Exception(text) { setTypeName("TimedOut"); }
};

}  // namespace plat

namespace rdr {

// The end of a stream was reached ("End of IO stream", "End of file").
class EndOfStream : public plat::Exception {
public:
  explicit EndOfStream(const char* text) : plat::Exception(text) { setTypeName("EndOfStream"); }
};

}  // namespace rdr
