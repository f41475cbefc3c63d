/*
 * Keychain calls that never find anything: both lookups answer errSecItemNotFound without writing
 * their out arguments, and both free calls answer 0, since nothing is ever handed out to free.
 */
#include "Security/SecKeychain.h"

OSStatus SecKeychainFindInternetPassword(CFTypeRef, UInt32, const char*, UInt32, const char*,
                                         UInt32, const char*, UInt32, const char*, UInt16,
                                         SecProtocolType, SecAuthenticationType, UInt32*, void**,
                                         SecKeychainItemRef*) {
  return errSecItemNotFound;
}

// No argument is dereferenced, so null pointers are fine here.
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList*, void*) {
  return 0;
}

OSStatus SecKeychainItemCopyAttributesAndData(SecKeychainItemRef, SecKeychainAttributeInfo*,
                                              SecItemClass*, SecKeychainAttributeList**, UInt32*,
                                              void**) {
  return errSecItemNotFound;
}

OSStatus SecKeychainItemFreeAttributesAndData(SecKeychainAttributeList*, void*) {
  return 0;
}
