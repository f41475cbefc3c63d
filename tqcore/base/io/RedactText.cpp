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
    if (text[i] == '<' && text.compare(i, kRedactedLen, kRedacted) == 0) {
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

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool endsWord(char c) {
  return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>';
}

// The end of the word of a value that starts at from.
size_t wordEnd(const std::string& value, size_t from) {
  size_t i = from;
  while (i < value.size()) {
    if (value.compare(i, kRedactedLen, kRedacted) == 0)
      i += kRedactedLen;
    else if (endsWord(value[i]))
      break;
    else
      i++;
  }
  return i;
}

// Where the first "scheme://" of word begins (a scheme begins with a
// letter), or npos.
size_t schemeStart(const std::string& word) {
  for (size_t sep = word.find("://"); sep != std::string::npos; sep = word.find("://", sep + 1)) {
    size_t start = sep;
    while (start > 0 && isSchemeChar(word[start - 1])) start--;
    while (start < sep && !isLetter(word[start])) start++;
    if (start < sep) return start;
  }
  return std::string::npos;
}

// Where the address in word (without its end's punctuation) begins, or
// npos when it is no address.
size_t addressStart(const std::string& word) {
  size_t scheme = schemeStart(word);
  size_t marks = word.find_first_of("?#@");
  if (scheme != std::string::npos && (marks == std::string::npos || marks > scheme)) return scheme;
  if (word.find_first_of("?@") != std::string::npos || word.compare(0, 2, "//") == 0) return 0;
  if (marks != std::string::npos && word.find_first_of("/=") != std::string::npos) return 0;
  return std::string::npos;
}

std::string redactWord(const std::string& word) {
  size_t end = word.size();
  while (end > 0 && isTrailingPunctuation(word[end - 1])) end--;
  std::string core = word.substr(0, end);
  size_t start = addressStart(core);
  if (start == std::string::npos) return word;
  return core.substr(0, start) + redactUrl(core.substr(start)) + word.substr(end);
}

}  // namespace

std::string redactAddressesInValue(const std::string& value) {
  std::string out;
  size_t pos = 0;
  while (pos < value.size()) {
    if (endsWord(value[pos]) && value.compare(pos, kRedactedLen, kRedacted) != 0) {
      out += value[pos++];
      continue;
    }
    size_t end = wordEnd(value, pos);
    out += redactWord(value.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

std::string redactAddressesIn(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t sep; (sep = text.find("://", pos)) != std::string::npos;) {
    size_t start = sep;
    while (start > pos && isSchemeChar(text[start - 1])) start--;
    size_t end = runEnd(text, sep + 3);
    out.append(text, pos, start - pos);
    appendRedactedUrl(out, text, start, end);
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace io
