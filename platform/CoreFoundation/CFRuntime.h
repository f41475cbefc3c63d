// The object header every object of the CoreFoundation stand-in starts with:
// a reference count and the function that frees the object, and the UTF-8
// check the string stand-ins share. Used by the stand-ins' own sources only
// (CFRunLoop.cpp, CFSocket.cpp, CFString.cpp..., Foundation's NSString.cpp).
#pragma once

#include <atomic>
#include <cstddef>

#include "CoreFoundation/CFBase.h"

namespace cfstandin {

// The type IDs that CFGetTypeID reports; objects of other kinds report
// TypeOther.
enum TypeId : CFTypeID {
  TypeOther = 1,
  TypeString,
  TypeArray,
  TypeDictionary,
  TypeNumber,
  TypeBoolean,
  TypeURL,
  TypeError,
};

struct Object {
  // Frees the object when its last reference goes; null for constant
  // objects, which are never freed and ignore retain and release.
  void (*finalize)(Object*);
  std::atomic<long> refs;
  CFTypeID typeId;

  constexpr explicit Object(void (*fin)(Object*), CFTypeID type = TypeOther)
      : finalize(fin), refs(1), typeId(type) {}
};

// The length in UTF-16 units of size bytes of UTF-8 text (a NUL counts as a
// character); -1 when they are not UTF-8: overlong forms, surrogates, values
// above U+10FFFF and cut-off sequences are refused.
CFIndex utf16Length(const char* text, size_t size);

// The retain and release call-backs of the CF-type array and dictionary
// call-backs: CFRetain and CFRelease.
const void* retainCallBack(CFAllocatorRef, const void* value);
void releaseCallBack(CFAllocatorRef, const void* value);

// Frees an object of type T made with new.
template <typename T>
void deleteObject(Object* obj) {
  delete static_cast<T*>(obj);
}

// Holds one reference to an object of type T; releases it when reset or
// destroyed, so that every path (also an exception) gives it back.
template <typename T>
class Ref {
public:
  Ref() = default;
  // Takes a new reference on obj.
  explicit Ref(T* obj) : obj_(obj) {
    if (obj_) CFRetain(obj_);
  }
  // Takes a new reference on an object that is there for sure. Without the
  // null test, the optimiser sees no path on which obj is null (GCC 12
  // warned of a write through such a path at -O1 without the sanitizers).
  explicit Ref(T& obj) : obj_(&obj) { CFRetain(obj_); }
  Ref(const Ref& other) : Ref(other.obj_) {}
  Ref(Ref&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
  Ref& operator=(Ref other) noexcept {
    std::swap(obj_, other.obj_);
    return *this;
  }
  ~Ref() {
    if (obj_) CFRelease(obj_);
  }
  T* get() const { return obj_; }
  T* operator->() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  bool operator==(const T* other) const { return obj_ == other; }

private:
  T* obj_ = nullptr;
};

}  // namespace cfstandin
