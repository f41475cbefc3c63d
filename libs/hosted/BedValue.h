// The BED value tree: the self-describing values the hosted service
// exchanges (integers, booleans, times, texts, byte strings, maps,
// sequences, and values of kinds this system does not know, kept so that
// they are written back unchanged). Values are shared through BedPtr; the
// last handle deletes the value. Encoding is BedWriter's, decoding
// BedReader's, the readable text form BedText's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "libs/hosted/BedException.h"
#include "tqcore/base/plat/MBuf.h"
#include "tqcore/base/plat/String.h"

namespace hosted {

class BedWriter;
class BedValue;
class BedInt;
class BedBool;
class BedTime;
class BedString;
class BedOpaque;
class BedMap;
class BedSeq;

// The shared handle of a value.
typedef std::shared_ptr<BedValue> BedPtr;

class BedValue {
public:
  virtual ~BedValue() {}

  // The value itself as the named class; any other class throws BedBadType.
  virtual BedInt& asInt();
  virtual BedBool& asBool();
  virtual BedTime& asTime();
  virtual BedString& asString();
  virtual BedOpaque& asOpaque();
  virtual BedMap& asMap();
  virtual BedSeq& asSeq();

  // Appends the encoding of the value (and its items) to the writer's stream.
  virtual void write(BedWriter& writer) const = 0;
  // Appends the readable text of the value to the writer's stream; hint is
  // the key the value sits under in a map, else null.
  virtual void toText(BedWriter& writer, const char* hint) const = 0;

protected:
  BedValue() {}
  BedValue(const BedValue&) = delete;
  BedValue& operator=(const BedValue&) = delete;
};

// A signed 64-bit integer.
class BedInt : public BedValue {
public:
  explicit BedInt(int64_t value) : value_(value) {}
  BedInt& asInt() override { return *this; }
  int64_t value() const { return value_; }
  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  int64_t value_;
};

class BedBool : public BedValue {
public:
  explicit BedBool(bool value) : value_(value) {}
  BedBool& asBool() override { return *this; }
  bool value() const { return value_; }
  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  bool value_;
};

// A time in 100-ns ticks since 1601-01-01 00:00 UTC; encoded with
// millisecond precision.
class BedTime : public BedValue {
public:
  explicit BedTime(int64_t ticks) : ticks_(ticks) {}
  BedTime& asTime() override { return *this; }
  int64_t ticks() const { return ticks_; }
  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  int64_t ticks_;
};

// A UTF-8 text (copied; null stays null and encodes as the empty text).
// The text is wiped when the value goes, as texts may be secrets.
class BedString : public BedValue {
public:
  explicit BedString(const char* text);
  ~BedString() override;
  BedString& asString() override { return *this; }
  // The text, null when none was given.
  const char* text() const { return text_; }
  // The text, "" when none was given.
  const char* str() const { return text_ ? text_ : ""; }
  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  char* text_;
};

// A byte string (copied; wiped when freed if the buffer is secure).
class BedOpaque : public BedValue {
public:
  BedOpaque(const void* data, int length, bool secure = false);
  explicit BedOpaque(plat::MBuf<unsigned char>&& bytes) : bytes_(std::move(bytes)) {}
  BedOpaque& asOpaque() override { return *this; }
  const plat::MBuf<unsigned char>& bytes() const { return bytes_; }
  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  plat::MBuf<unsigned char> bytes_;
};

// Entries in insertion order with unique keys (compared byte by byte).
class BedMap : public BedValue {
public:
  struct Entry {
    plat::String key;
    BedPtr value;
  };
  typedef std::vector<Entry>::const_iterator const_iterator;

  BedMap() {}
  BedMap& asMap() override { return *this; }

  // The entry with key now shares value; a new key is appended at the end.
  void set(const char* key, BedPtr value);
  // The value under key (not owning); a missing key, or an entry without a
  // value, throws BedException "BED key '<key>' not found".
  BedValue* get(const char* key) const;
  // The entry with key, or end(); never throws.
  const_iterator find(const char* key) const;
  // Appends an entry without looking for an equal key (the reader's own
  // use, after it has checked).
  void append(const char* key, BedPtr value);
  void reserve(size_t n) { entries_.reserve(n); }

  size_t size() const { return entries_.size(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  std::vector<Entry> entries_;
};

class BedSeq : public BedValue {
public:
  BedSeq() {}
  BedSeq& asSeq() override { return *this; }

  // The item at index (not owning); an index outside the items throws
  // BedException "BED index not found".
  BedValue* at(int index) const;
  void append(BedPtr value) { items_.push_back(std::move(value)); }
  void reserve(size_t n) { items_.reserve(n); }
  size_t size() const { return items_.size(); }
  const std::vector<BedPtr>& items() const { return items_; }

  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  std::vector<BedPtr> items_;
};

// A value of a kind this system does not know. The raw form (type -1)
// keeps the complete encoding of a scalar or variable-length value; the
// composite form keeps the subtype (2-31) and the decoded items.
class BedUnknown : public BedValue {
public:
  // The raw form: a copy of the value's bytes, header included.
  BedUnknown(const void* raw, int length);
  // The composite form, items appended with append.
  explicit BedUnknown(int subtype) : type_(subtype) {}

  int type() const { return type_; }
  const plat::MBuf<unsigned char>& raw() const { return raw_; }
  const std::vector<BedPtr>& items() const { return items_; }
  void append(BedPtr value) { items_.push_back(std::move(value)); }
  void reserve(size_t n) { items_.reserve(n); }

  void write(BedWriter& writer) const override;
  void toText(BedWriter& writer, const char* hint) const override;

private:
  int type_;
  std::vector<BedPtr> items_;
  plat::MBuf<unsigned char> raw_;
};

}  // namespace hosted
