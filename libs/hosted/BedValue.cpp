/*
 * Gives the BED value classes their out-of-line parts: the base class's conversions, which all
 * throw BedBadType and which each subclass overrides only for its own kind; the wiping of a text
 * when it goes; and the key lookups of maps and the index check of sequences, all done by scanning
 * the stored items in order.
 */
#include "libs/hosted/BedValue.h"

#include <cstring>

#include "tqcore/base/plat/StrUtil.h"

namespace hosted {

// These defaults are what a wrong-kind call reaches: asInt on a BedString, for example, lands here
// and throws.
BedInt& BedValue::asInt() { throw BedBadType(); }
BedBool& BedValue::asBool() { throw BedBadType(); }
BedTime& BedValue::asTime() { throw BedBadType(); }
BedString& BedValue::asString() { throw BedBadType(); }
BedOpaque& BedValue::asOpaque() { throw BedBadType(); }
BedMap& BedValue::asMap() { throw BedBadType(); }
BedSeq& BedValue::asSeq() { throw BedBadType(); }

BedString::BedString(const char* text) : text_(plat::strDup(text)) {}

BedString::~BedString() {
  // Wipes only up to the terminating zero; a null text is not wiped, and delete[] of null does
  // nothing.
  if (text_) plat::secureZero(text_, strlen(text_));
  delete[] text_;
}

BedOpaque::BedOpaque(const void* data, int length, bool secure)
    : bytes_(static_cast<const unsigned char*>(data), length, secure) {}

void BedMap::set(const char* key, BedPtr value) {
  for (Entry& entry : entries_) {
    // A linear scan, so each set costs one comparison per entry; an equal key is replaced where it
    // stands and keeps its place in the order.
    if (plat::strCmp(entry.key.get(), key) == 0) {
      entry.value = std::move(value);
      return;
    }
  }
  append(key, std::move(value));
}

void BedMap::append(const char* key, BedPtr value) {
  entries_.push_back(Entry{plat::String(key), std::move(value)});
}

BedMap::const_iterator BedMap::find(const char* key) const {
  for (const_iterator it = entries_.begin(); it != entries_.end(); ++it) {
    if (plat::strCmp(it->key.get(), key) == 0) return it;
  }
  return entries_.end();
}

BedValue* BedMap::get(const char* key) const {
  const_iterator it = find(key);
  // An entry that is present but holds a null value is reported just like a missing key; a null
  // key is printed as "(null)".
  if (it == entries_.end() || !it->value)
    throw BedException(0, "BED key '%s' not found", key ? key : "(null)");
  return it->value.get();
}

BedValue* BedSeq::at(int index) const {
  // The negative test comes first so that the size_t cast cannot turn -1 into a huge index that
  // would then be compared against the size.
  if (index < 0 || size_t(index) >= items_.size()) throw BedException("BED index not found");
  return items_[size_t(index)].get();
}

BedUnknown::BedUnknown(const void* raw, int length)
    : type_(-1), raw_(static_cast<const unsigned char*>(raw), length) {}

}  // namespace hosted
