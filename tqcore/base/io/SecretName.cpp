#include "tqcore/base/io/SecretName.h"

#include <cstring>
#include <string_view>

namespace io {

namespace {

// The log rule asks this of every "name=value" that begins a word, so it
// reads a name's words where they lie and makes no allocation for words of
// usual length.

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLetter(char c) { return isLower(c) || isUpper(c); }

constexpr std::string_view kSecretWords[] = {
    "ticket", "token", "secret", "pass", "password", "passwd", "passphrase", "passcode",
    "pwd", "auth", "authorization", "key", "session", "sid", "signature", "cookie",
    "credential", "state", "jwt", "otp", "nonce", "csrf", "xsrf", "verifier"};

// The words that join a list word to make a compound of it ("apikey").
constexpr std::string_view kQualifiers[] = {
    "api", "access", "refresh", "id", "private", "client", "bearer",
    "oauth", "app", "signing", "master", "user", "admin", "proxy"};

constexpr bool lowerCaseOfTwoLettersOrMore(std::string_view w) {
  if (w.size() < 2) return false;
  for (char c : w)
    if (!(c >= 'a' && c <= 'z')) return false;
  return true;
}

constexpr bool wordsAreLowerCaseOfTwoLettersOrMore() {
  for (std::string_view w : kSecretWords)
    if (!lowerCaseOfTwoLettersOrMore(w)) return false;
  for (std::string_view w : kQualifiers)
    if (!lowerCaseOfTwoLettersOrMore(w)) return false;
  return true;
}
static_assert(wordsAreLowerCaseOfTwoLettersOrMore(), "the words are looked up by their first two letters");

// The list words and qualifiers by their first letter, each marked as a
// list word or not.
struct Candidate {
  std::string_view word;
  bool listWord;
};

struct ByFirstLetter {
  Candidate words[26][8] = {};
  unsigned char count[26] = {};
  constexpr ByFirstLetter() {
    for (std::string_view w : kSecretWords) add(w, true);
    for (std::string_view w : kQualifiers) add(w, false);
  }
  constexpr void add(std::string_view w, bool listWord) {
    int letter = w[0] - 'a';
    words[letter][count[letter]++] = Candidate{w, listWord};
  }
};

constexpr ByFirstLetter kByFirstLetter;

// c in lower case, for an ASCII letter.
char lower(char c) { return char(c | 0x20); }

// Whether the letters t[0, w.size()) are the lower-case word w, in any case.
bool isWordAt(const char* t, std::string_view w) {
  for (size_t k = 0; k < w.size(); k++)
    if (lower(t[k]) != w[k]) return false;
  return true;
}

// Whether the word t[0, n) (ASCII letters, in any case) is a list word or
// a compound ending in one, or in "id" after one. Going along t, ends[i]
// is 1 when its first i letters are a run of list words and qualifiers, 2
// when the last of them can be a list word.
bool isSecretWord(const char* t, size_t n, char* ends) {
  memset(ends, 0, n + 1);
  ends[0] = 1;
  for (size_t i = 0; i < n; i++) {
    if (!ends[i]) continue;
    const int letter = lower(t[i]) - 'a';
    for (int k = 0; k < kByFirstLetter.count[letter]; k++) {
      const Candidate& c = kByFirstLetter.words[letter][k];
      // Every word has two letters at least; the second tells most apart.
      if (c.word.size() > n - i || lower(t[i + 1]) != c.word[1] || !isWordAt(t + i, c.word)) continue;
      char& end = ends[i + c.word.size()];
      if (c.listWord)
        end = 2;
      else if (!end)
        end = 1;
    }
  }
  return ends[n] == 2 || (n > 2 && lower(t[n - 2]) == 'i' && lower(t[n - 1]) == 'd' && ends[n - 2] == 2);
}

// Whether a word of a name, or its singular, is a secret word.
bool isSecretWordOrPlural(const char* t, size_t n) {
  char small[64];
  std::string big;
  char* ends = small;
  if (n + 1 > sizeof small) {
    big.assign(n + 1, '\0');
    ends = &big[0];
  }
  if (isSecretWord(t, n, ends)) return true;
  return n > 1 && lower(t[n - 1]) == 's' && isSecretWord(t, n - 1, ends);
}

}  // namespace

const std::vector<std::string>& secretNameWords() {
  static const std::vector<std::string> words(std::begin(kSecretWords), std::end(kSecretWords));
  return words;
}

bool isSecretName(const char* name) {
  if (!name) return false;
  // The words of name, split as the header says, each asked where it ends.
  const char* word = name;
  for (const char* p = name;; p++) {
    const bool letter = isLetter(*p);
    const bool caseBreak = letter && p > name && isUpper(*p) &&
                           (isLower(p[-1]) || (isUpper(p[-1]) && isLower(p[1])));
    if ((!letter || caseBreak) && p > word && isSecretWordOrPlural(word, size_t(p - word))) return true;
    if (!*p) return false;
    if (!letter) word = p + 1;
    else if (caseBreak) word = p;
  }
}

}  // namespace io
