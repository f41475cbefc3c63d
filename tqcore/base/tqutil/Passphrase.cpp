#include "tqcore/base/tqutil/Passphrase.h"

#include <cstring>

#include "tqcore/base/crypto/RandomStream.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Words.h"

namespace tqutil {

namespace {

const int kMaxWords = 4096;

// The chosen words are the pass phrase: they are zeroed before they go.
class WipedWords {
public:
  WipedWords() = default;
  WipedWords(const WipedWords&) = delete;
  WipedWords& operator=(const WipedWords&) = delete;
  ~WipedWords() {
    for (char* word : words_)
      if (word) plat::secureZero(word, strlen(word));
  }
  void add(const char* word) { words_.add(word); }
  size_t size() const { return words_.size(); }
  const char* operator[](size_t i) const { return words_[i]; }

private:
  plat::CStrVector words_;
};

// Appends the words of count random bytes, leaving out empty ones.
void drawWords(int count, WipedWords& out) {
  plat::MBuf<unsigned char> bytes(true);
  bytes.resize(count);
  {
    crypto::RandomStream random;
    // readBytes may answer from the stream's own window instead of filling
    // the buffer; copy in either case.
    const uint8_t* drawn = random.readBytes(bytes.data(), count);
    if (drawn != bytes.data()) memcpy(bytes.data(), drawn, size_t(count));
  }
  plat::CStrVector words = plat::bytesToWords(bytes.data(), count);
  for (char* word : words) {
    if (word && word[0]) out.add(word);
    if (word) plat::secureZero(word, strlen(word));
  }
}

}  // namespace

plat::SecureString generatePassphrase(int words, const char* separator) {
  if (words < 0 || words > kMaxWords)
    throw plat::Exception(0, "Invalid number of pass phrase words: %d", words);
  plat::SecureString phrase;
  if (words == 0) {
    phrase.assign("");
    return phrase;
  }
  if (!separator) separator = "";

  // Four bytes give three words; the extra byte covers a short last group.
  // Should the words fall short, more are drawn for the rest.
  WipedWords chosen;
  while (chosen.size() < size_t(words)) {
    int missing = words - int(chosen.size());
    drawWords(missing * 4 / 3 + 1, chosen);
  }

  size_t separatorLength = strlen(separator);
  size_t length = separatorLength * size_t(words - 1);
  for (int i = 0; i < words; ++i) length += strlen(chosen[size_t(i)]);
  // Owned by phrase from the start, so that it is zeroed on every path.
  char* text = new char[length + 1]();
  phrase.adopt(text);
  char* p = text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) {
      memcpy(p, separator, separatorLength);
      p += separatorLength;
    }
    const char* word = chosen[size_t(i)];
    size_t wordLength = strlen(word);
    memcpy(p, word, wordLength);
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    p += wordLength;
  }
  *p = '\0';
  return phrase;
}

}  // namespace tqutil
