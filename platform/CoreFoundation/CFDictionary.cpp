/*
 * Immutable string-keyed dictionary built in one call. Entries sit in an ordered map from the
 * key's text to the stored key and value pointers. The release callbacks chosen at creation are
 * kept and run on every remaining pair when the dictionary is freed. Lookups compare text, so two
 * distinct string objects with equal text address the same entry.
 */
#include "CoreFoundation/CFDictionary.h"

#include <map>
#include <string>
#include <utility>

#include "CoreFoundation/CFInternal.h"

struct __CFDictionary : cfstandin::Object {
  // key text -> (key, value)
  std::map<std::string, std::pair<const void*, const void*>> entries;
  // Null when the creator passed no callbacks or a null release; the stored pointers are then not
  // released.
  CFDictionaryReleaseCallBack releaseKey = nullptr;
  CFDictionaryReleaseCallBack releaseValue = nullptr;

  __CFDictionary() : Object(&cfstandin::deleteObject<__CFDictionary>, cfstandin::TypeDictionary) {}
  ~__CFDictionary() {
    for (auto& e : entries) {
      if (releaseKey) releaseKey(nullptr, e.second.first);
      if (releaseValue) releaseValue(nullptr, e.second.second);
    }
  }
};

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, cfstandin::retainCallBack, cfstandin::releaseCallBack, nullptr, nullptr, nullptr};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, cfstandin::retainCallBack, cfstandin::releaseCallBack, nullptr, nullptr};

// Each key must be a string object, because its text is read directly. The allocator is ignored.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  __CFDictionary* dict = new __CFDictionary;
  if (keyCallBacks) dict->releaseKey = keyCallBacks->release;
  if (valueCallBacks) dict->releaseValue = valueCallBacks->release;
  for (CFIndex i = 0; i < numValues; i++) {
    const void* k = keys[i];
    const void* v = values[i];
    // Retains before the duplicate check, so a replaced pair is released and the new pair keeps
    // its references. For keys "a","a" with values 1,2 the result holds one entry with value 2.
    if (keyCallBacks && keyCallBacks->retain) k = keyCallBacks->retain(nullptr, k);
    if (valueCallBacks && valueCallBacks->retain) v = valueCallBacks->retain(nullptr, v);
    const std::string& text = cfstandin::textOf(static_cast<CFStringRef>(k));
    auto it = dict->entries.find(text);
    if (it != dict->entries.end()) {
      if (dict->releaseKey) dict->releaseKey(nullptr, it->second.first);
      if (dict->releaseValue) dict->releaseValue(nullptr, it->second.second);
      it->second = {k, v};
    } else {
      // The map copies the text, so the entry does not depend on the key object's lifetime for
      // lookup.
      dict->entries.emplace(text, std::make_pair(k, v));
    }
  }
  return dict;
}

// The number of distinct key texts, which can be fewer than numValues.
CFIndex CFDictionaryGetCount(CFDictionaryRef dict) {
  return CFIndex(dict->entries.size());
}

// A null key gives null; any other key must be a string.
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key) {
  if (!key) return nullptr;
  auto it = dict->entries.find(cfstandin::textOf(static_cast<CFStringRef>(key)));
  // Returned without retaining; the dictionary keeps ownership.
  return it == dict->entries.end() ? nullptr : it->second.second;
}

CFTypeID CFDictionaryGetTypeID() {
  return cfstandin::TypeDictionary;
}
