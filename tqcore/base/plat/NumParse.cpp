// Checked integer parsing over the C library's strto* functions.
#include "tqcore/base/plat/NumParse.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tqcore/base/plat/Exception.h"

namespace plat {

namespace {

const char IntMessage[] = "Failed to parse integer";
const char S64Message[] = "Failed to parse S64 integer";
const char U64Message[] = "Failed to parse U64 integer";

// Restores errno when the parse is done, whatever the C library set.
class ErrnoKeeper {
public:
  // errno is cleared so that an ERANGE seen afterwards can only come from this parse.
  ErrnoKeeper() : saved_(errno) { errno = 0; }
  // Restoring on destruction also covers the early returns in parseRaw.
  ~ErrnoKeeper() { errno = saved_; }
  ErrnoKeeper(const ErrnoKeeper&) = delete;
  ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
  int saved_;
};

bool hasMinus(const char* begin, const char* end) {
  // strtoul and strtoull accept a leading '-' and negate the result, so the characters they
  // consumed are scanned for one.
  return memchr(begin, '-', size_t(end - begin)) != nullptr;
}

// Runs one strto* function from cursor and advances it; answers whether
// anything was used and the C library reported no range error.
template <typename T, typename F>
bool parseRaw(T& out, const char*& cursor, int base, F convert) {
  if (!cursor) return false;
  ErrnoKeeper keeper;
  char* end = nullptr;
  const char* start = cursor;
  out = convert(start, &end, base);
  // errno is read right after the call, before anything else can change it.
  bool rangeError = errno == ERANGE;
  // When nothing was converted, the cursor stays where it was.
  if (!end || end == start) return false;
  // The cursor moves even on a range error: "9223372036854775808" with strtoll moves it 19
  // characters and then returns false.
  cursor = end;
  return !rangeError;
}

// The whole of text must be used.
template <typename T, typename F>
T parseWhole(const char* text, int base, const char* message, F parsePrefix) {
  const char* p = text;
  T value;
  // A non-zero character left at p means trailing text, so "1 " and "12x" throw, and an empty text
  // throws because nothing was used.
  if (!p || !parsePrefix(value, p, base) || *p) throw BadNum(message);
  return value;
}

}  // namespace

bool strToInt(int& value, const char*& cursor, int base) {
  long v;
  if (!parseRaw(v, cursor, base, strtol)) return false;
  // This catches values that strtol reads without ERANGE but that do not fit in int, such as
  // 2147483648 where long is wider than int.
  if (v < INT_MIN || v > INT_MAX) return false;
  // value is written only on success, so a failed call leaves the caller's variable as it was.
  value = int(v);
  return true;
}

bool strToUInt(unsigned& value, const char*& cursor, int base) {
  const char* start = cursor;
  unsigned long v;
  if (!parseRaw(v, cursor, base, strtoul)) return false;
  // start is captured before parseRaw advances the cursor, so hasMinus sees exactly the consumed
  // characters.
  if (hasMinus(start, cursor) || v > UINT_MAX) return false;
  value = unsigned(v);
  return true;
}

bool strToS64(int64_t& value, const char*& cursor, int base) {
  long long v;
  if (!parseRaw(v, cursor, base, strtoll)) return false;
  // No range check is needed here because strtoll reports overflow through ERANGE.
  value = int64_t(v);
  return true;
}

bool strToU64(uint64_t& value, const char*& cursor, int base) {
  const char* start = cursor;
  unsigned long long v;
  if (!parseRaw(v, cursor, base, strtoull)) return false;
  if (hasMinus(start, cursor)) return false;
  value = uint64_t(v);
  return true;
}

int parseIntPrefix(const char*& cursor, int base) {
  int v;
  if (!strToInt(v, cursor, base)) throw BadNum(IntMessage);
  return v;
}

unsigned parseUIntPrefix(const char*& cursor, int base) {
  unsigned v;
  if (!strToUInt(v, cursor, base)) throw BadNum(IntMessage);
  return v;
}

int64_t parseS64Prefix(const char*& cursor, int base) {
  int64_t v;
  if (!strToS64(v, cursor, base)) throw BadNum(S64Message);
  return v;
}

uint64_t parseU64Prefix(const char*& cursor, int base) {
  uint64_t v;
  if (!strToU64(v, cursor, base)) throw BadNum(U64Message);
  return v;
}

int parseInt(const char* text, int base, const char* message, int min, int max) {
  // A null message selects the default text, which is then used both for parse failures and for
  // range failures.
  const char* msg = message ? message : IntMessage;
  int v = parseWhole<int>(text, base, msg, strToInt);
  // Once parsing succeeds, the bounds are checked inclusively: with [0, 100], "100" passes and
  // "101" throws with the same message.
  if (v < min || v > max) throw BadNum(msg);
  return v;
}

unsigned parseUInt(const char* text, int base, const char* message, unsigned min, unsigned max) {
  const char* msg = message ? message : IntMessage;
  unsigned v = parseWhole<unsigned>(text, base, msg, strToUInt);
  if (v < min || v > max) throw BadNum(msg);
  return v;
}

int64_t parseS64(const char* text, int base) {
  return parseWhole<int64_t>(text, base, S64Message, strToS64);
}

uint64_t parseU64(const char* text, int base) {
  return parseWhole<uint64_t>(text, base, U64Message, strToU64);
}

}  // namespace plat
