#include "tqcore/base/io/RedactText.h"

#include "tqcore/base/io/RedactUrl.h"

namespace io {

namespace {

const char kRedacted[] = "<redacted>";
const size_t kRedactedLen = sizeof kRedacted - 1;

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

bool endsRun(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>';
}

// Punctuation that ends a sentence or closes a bracket around an address.
bool isTrailingPunctuation(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')' ||
         c == ']' || c == '}';
}

// The end of the address whose "://" ends at from; punctuation at its end
// is left to the text ("see https://h/p?t=1." keeps its full stop).
size_t runEnd(const std::string& text, size_t from) {
  size_t i = from;
  while (i < text.size()) {
    if (text.compare(i, kRedactedLen, kRedacted) == 0) {
      i += kRedactedLen;
    } else if (endsRun(text[i])) {
      break;
    } else {
      i++;
    }
  }
  while (i > from && isTrailingPunctuation(text[i - 1])) i--;
  return i;
}

}  // namespace

std::string redactAddressesIn(const std::string& text) {
  std::string out;
  size_t pos = 0;
  for (size_t sep; (sep = text.find("://", pos)) != std::string::npos;) {
    size_t start = sep;
    while (start > pos && isSchemeChar(text[start - 1])) start--;
    size_t end = runEnd(text, sep + 3);
    out.append(text, pos, start - pos);
    out += redactUrl(text.substr(start, end - start));
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace io
