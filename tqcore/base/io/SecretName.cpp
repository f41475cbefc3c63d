#include "tqcore/base/io/SecretName.h"

namespace io {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isLower(c) || isUpper(c); }

// The words of name in lower case, split as isSecretName says.
std::vector<std::string> wordsOf(const char* name) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = name; *p; p++) {
    if (!isLetter(*p)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    bool caseBreak = p > name && isUpper(*p) &&
                     (isLower(p[-1]) || (isUpper(p[-1]) && isLower(p[1])));
    if (caseBreak && !word.empty()) {
      words.push_back(word);
      word.clear();
    }
    word += char(isUpper(*p) ? *p - 'A' + 'a' : *p);
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The words that join a list word to make a compound of it ("apikey").
const std::vector<std::string>& qualifiers() {
  static const std::vector<std::string> words = {
      "api", "access", "refresh", "id", "private", "client", "bearer",
      "oauth", "app", "signing", "master", "user", "admin", "proxy"};
  return words;
}

// Whether text is a list word or a compound ending in one, or in "id"
// after one. Going along text, ends[i] is 1 when text's first i
// characters are a run of list words and qualifiers, 2 when the last of
// them can be a list word.
bool isSecretWord(const std::string& text) {
  std::vector<char> ends(text.size() + 1, 0);
  ends[0] = 1;
  for (size_t i = 0; i < text.size(); i++) {
    if (!ends[i]) continue;
    for (const std::string& word : secretNameWords())
      if (text.compare(i, word.size(), word) == 0) ends[i + word.size()] = 2;
    for (const std::string& word : qualifiers())
      if (text.compare(i, word.size(), word) == 0 && !ends[i + word.size()]) ends[i + word.size()] = 1;
  }
  size_t n = text.size();
  return ends[n] == 2 || (n > 2 && text.compare(n - 2, 2, "id") == 0 && ends[n - 2] == 2);
}

}  // namespace

const std::vector<std::string>& secretNameWords() {
  static const std::vector<std::string> words = {
      "ticket", "token", "secret", "pass", "password", "passwd", "passphrase", "passcode",
      "pwd", "auth", "authorization", "key", "session", "sid", "signature", "cookie",
      "credential", "state", "jwt", "otp", "nonce", "csrf", "xsrf", "verifier"};
  return words;
}

bool isSecretName(const char* name) {
  if (!name) return false;
  for (const std::string& word : wordsOf(name)) {
    if (isSecretWord(word)) return true;
    if (word.size() > 1 && word.back() == 's' && isSecretWord(word.substr(0, word.size() - 1)))
      return true;
  }
  return false;
}

}  // namespace io
