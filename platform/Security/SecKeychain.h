// Stand-in for the keychain's internet-password lookup. No passwords are
// stored on this platform: every lookup answers errSecItemNotFound.
#pragma once

#include <cstdint>

#include "Security/SecBase.h"

typedef uint16_t UInt16;
// Four-character codes packed into 32 bits with the first character in the top byte, as the hex
// values below show: 'htpx' is 0x68747078.
typedef uint32_t FourCharCode;
typedef FourCharCode SecProtocolType;
typedef FourCharCode SecAuthenticationType;
typedef FourCharCode SecKeychainAttrType;
// Opaque handles: the structs are declared but never defined, so these pointers can only be passed
// along, and the calls in SecKeychain.cpp never write one.
typedef struct OpaqueSecKeychainRef* SecKeychainRef;
typedef struct OpaqueSecKeychainItemRef* SecKeychainItemRef;
typedef UInt32 SecItemClass;

// The same value as the -25300 row of SecCopyErrorMessageString's table, so that call gives the
// keychain's "could not be found" message for it.
enum { errSecItemNotFound = -25300 };

enum {
  kSecProtocolTypeHTTPProxy = 0x68747078,   // 'htpx'
  kSecProtocolTypeHTTPSProxy = 0x68747378,  // 'htsx'
  kSecProtocolTypeSOCKS = 0x736f7820,       // 'sox '
};
enum { kSecAuthenticationTypeAny = 0 };
enum { kSecAccountItemAttr = 0x61636374 };  // 'acct'
// Format value for a string attribute in SecKeychainAttributeInfo's format array.
enum { CSSM_DB_ATTRIBUTE_FORMAT_STRING = 0 };

// One attribute: tag names it, such as kSecAccountItemAttr, and data points to length bytes.
struct SecKeychainAttribute {
  SecKeychainAttrType tag;
  UInt32 length;
  void* data;
};
// count attributes stored contiguously at attr.
struct SecKeychainAttributeList {
  UInt32 count;
  SecKeychainAttribute* attr;
};
// Parallel arrays: tag[i] and format[i] describe the i-th requested attribute, and count gives the
// length of each.
struct SecKeychainAttributeInfo {
  UInt32 count;
  UInt32* tag;
  UInt32* format;
};

// Always errSecItemNotFound; nothing is written to the out arguments.
OSStatus SecKeychainFindInternetPassword(CFTypeRef keychainOrArray, UInt32 serverNameLength,
                                         const char* serverName, UInt32 securityDomainLength,
                                         const char* securityDomain, UInt32 accountNameLength,
                                         const char* accountName, UInt32 pathLength,
                                         const char* path, UInt16 port, SecProtocolType protocol,
                                         SecAuthenticationType authenticationType,
                                         UInt32* passwordLength, void** passwordData,
                                         SecKeychainItemRef* itemRef);
// Frees what a lookup returned (nothing is ever returned here).
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);
// Always errSecItemNotFound.
OSStatus SecKeychainItemCopyAttributesAndData(SecKeychainItemRef itemRef,
                                              SecKeychainAttributeInfo* info,
                                              SecItemClass* itemClass,
                                              SecKeychainAttributeList** attrList, UInt32* length,
                                              void** outData);
// Counterpart of SecKeychainItemCopyAttributesAndData; it answers 0, as nothing is ever allocated
// to free.
OSStatus SecKeychainItemFreeAttributesAndData(SecKeychainAttributeList* attrList, void* data);
