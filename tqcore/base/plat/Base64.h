// Base64 text of bytes, in the standard alphabet with "=" padding or the
// URL-safe alphabet ("-" and "_") without padding.
#pragma once

#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace plat {

// The Base64 text of length bytes of data: base64Encode("ab") is "YWI=", or
// "YWI" with urlSafe.
String base64Encode(const unsigned char* data, int length, bool urlSafe = false);

// Decodes text written in either alphabet (mixed is fine; padding optional).
// False, with out untouched, for a length of 4n+1, a character outside the
// alphabets, or padding other than exactly "==" after two characters of a
// group or "=" after three, ending the text. On success out holds exactly
// the decoded bytes. base64Decode("YQ", out) gives "a"; "Y===" fails.
bool base64Decode(const char* text, MBuf<unsigned char>& out);

}  // namespace plat
