// Checked integer parsing: the strTo* functions answer whether a number was
// read from a cursor; the parse* functions throw plat::BadNum instead. All of
// them leave errno as it was.
#pragma once

#include <climits>
#include <cstdint>

namespace plat {

// strtol from cursor, which is advanced past the characters used; true only
// when at least one was used and the value fits in 32 signed bits (value is
// set only then).
bool strToInt(int& value, const char*& cursor, int base);
// strtoul; false when a '-' is among the characters used, when the value
// exceeds 32 bits, on overflow, or when nothing was used.
bool strToUInt(unsigned& value, const char*& cursor, int base);
// strtoll; false when nothing was used or on overflow.
bool strToS64(int64_t& value, const char*& cursor, int base);
// strtoull; false on a '-', on overflow or when nothing was used.
bool strToU64(uint64_t& value, const char*& cursor, int base);

// The same, returning the value; they throw plat::BadNum "Failed to parse
// integer", "Failed to parse S64 integer" or "Failed to parse U64 integer".
int parseIntPrefix(const char*& cursor, int base);
unsigned parseUIntPrefix(const char*& cursor, int base);
int64_t parseS64Prefix(const char*& cursor, int base);
uint64_t parseU64Prefix(const char*& cursor, int base);

// The whole text must be one number within [min, max]; otherwise throws
// plat::BadNum with message, or "Failed to parse integer" when it is null.
// parseInt("12x", 10) throws; parseInt("100", 10, nullptr, 0, 100) is 100.
int parseInt(const char* text, int base, const char* message = nullptr, int min = INT_MIN,
             int max = INT_MAX);
unsigned parseUInt(const char* text, int base, const char* message = nullptr, unsigned min = 0,
                   unsigned max = UINT_MAX);
// The whole text as one number, without a range; throws plat::BadNum "Failed
// to parse S64 integer" / "Failed to parse U64 integer".
int64_t parseS64(const char* text, int base);
uint64_t parseU64(const char* text, int base);

}  // namespace plat
