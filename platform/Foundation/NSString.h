// Stand-in for Foundation's immutable string. The text is held as UTF-8;
// like Foundation, the constructors refuse bytes that are not valid UTF-8.
#pragma once

#include <Foundation/NSObject.h>

#include <cstddef>
#include <string>

class NSString : public NSObject {
public:
  // A new autoreleased string of a NUL-terminated UTF-8 text; nil (null)
  // for a null text or bytes that are not valid UTF-8.
  static NSString* stringWithUTF8String(const char* text);
  // A new autoreleased string of length UTF-8 bytes; nil when not valid.
  static NSString* stringWithBytes(const void* bytes, size_t length);

  // The UTF-8 text, valid as long as the string lives.
  const char* UTF8String() const { return text_.c_str(); }
  size_t length() const { return text_.size(); }
  // The canonical precomposed form. No Unicode tables here: the text is
  // returned unchanged (autoreleased copy).
  NSString* precomposedStringWithCanonicalMapping() const;

private:
  explicit NSString(std::string text) : text_(std::move(text)) {}
  std::string text_;
};
