/*
 * Boxes integers and doubles and provides the two boolean constants. A __CFNumber holds either an
 * int64_t or a double, chosen by isDouble at creation, and 32-bit inputs are widened to int64_t.
 * CFNumberGetValue converts the stored value to the requested type. Integer targets go through
 * getInt, which clamps out-of-range values to the target's limits and reports any loss through its
 * result.
 */
#include "CoreFoundation/CFNumber.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "CoreFoundation/CFRuntime.h"

// Booleans get no deleter, unlike __CFNumber, and exist only as the two static objects below.
struct __CFBoolean : cfstandin::Object {
  bool value;
  constexpr explicit __CFBoolean(bool v) : Object(nullptr, cfstandin::TypeBoolean), value(v) {}
};

struct __CFNumber : cfstandin::Object {
  bool isDouble;
  int64_t i;
  double d;
  __CFNumber(bool dbl, int64_t iv, double dv)
      : Object(&cfstandin::deleteObject<__CFNumber>, cfstandin::TypeNumber), isDouble(dbl), i(iv),
        d(dv) {}
};

namespace {

__CFBoolean trueObject(true);
__CFBoolean falseObject(false);

// Clamps v into [lo, hi]; false when it had to.
template <typename T>
bool fitInt(int64_t v, T* out) {
  // The bounds are widened to int64_t so the comparison works for each target type; for int32_t,
  // 3000000000 is stored as 2147483647 and the result is false.
  if (v < int64_t(std::numeric_limits<T>::min())) {
    *out = std::numeric_limits<T>::min();
    return false;
  }
  if (v > int64_t(std::numeric_limits<T>::max())) {
    *out = std::numeric_limits<T>::max();
    return false;
  }
  *out = T(v);
  return true;
}

template <typename T>
bool fromDouble(double d, T* out) {
  // NaN has no integer value: 0 is stored and the result is false.
  if (std::isnan(d)) {
    *out = 0;
    return false;
  }
  // At or below the minimum the result is exact only when d equals it: -2147483648.0 into int32_t
  // gives true, while -2147483649.0 gives false.
  if (d <= double(std::numeric_limits<T>::min())) {
    *out = std::numeric_limits<T>::min();
    return d == double(std::numeric_limits<T>::min());
  }
  // Values at or above the maximum are clamped, so the conversion below runs only for d strictly
  // inside the range.
  if (d >= double(std::numeric_limits<T>::max())) {
    *out = std::numeric_limits<T>::max();
    return false;
  }
  *out = T(d);
  // Conversion truncates toward zero, and converting back detects a lost fraction: 2.5 stores 2
  // and returns false, while 2.0 stores 2 and returns true.
  return double(*out) == d;
}

template <typename T>
bool getInt(const __CFNumber* n, void* valuePtr) {
  T* out = static_cast<T*>(valuePtr);
  return n->isDouble ? fromDouble(n->d, out) : fitInt(n->i, out);
}

}  // namespace

const CFBooleanRef kCFBooleanTrue = &trueObject;
const CFBooleanRef kCFBooleanFalse = &falseObject;

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  return boolean->value;
}

CFTypeID CFBooleanGetTypeID() {
  return cfstandin::TypeBoolean;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  switch (theType) {
  case kCFNumberSInt32Type:
  case kCFNumberIntType:
    // Both type codes read four bytes and widen them to int64_t.
    return new __CFNumber(false, *static_cast<const int32_t*>(valuePtr), 0);
  case kCFNumberSInt64Type:
  case kCFNumberLongType:
    return new __CFNumber(false, *static_cast<const int64_t*>(valuePtr), 0);
  case kCFNumberDoubleType:
    // i stays 0 and is not read while isDouble holds.
    return new __CFNumber(true, 0, *static_cast<const double*>(valuePtr));
  default:
    return nullptr;
  }
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  switch (theType) {
  case kCFNumberSInt32Type:
  case kCFNumberIntType:
    return getInt<int32_t>(number, valuePtr);
  case kCFNumberSInt64Type:
  case kCFNumberLongType:
    return getInt<int64_t>(number, valuePtr);
  case kCFNumberDoubleType:
    *static_cast<double*>(valuePtr) = number->isDouble ? number->d : double(number->i);
    return true;
  default:
    // An unsupported type leaves *valuePtr untouched.
    return false;
  }
}

CFTypeID CFNumberGetTypeID() {
  return cfstandin::TypeNumber;
}
