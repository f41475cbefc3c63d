// RFB security types: the numbers the protocol negotiates, their names
// (looked up ignoring case), key lengths and encryption, the group names
// used in lists ("RA2", "SSOne", ...) and the parser of the server's
// "SecurityTypes" text. parseSecTypes("RA2:128+") gives 13, 133, 5, 129.
#pragma once

#include <vector>

#include "tqcore/base/plat/String.h"

namespace rfb {

enum SecType {
  secTypeNone = 1,
  secTypePloxaAuth = 2,
  secTypeRA2_128 = 5,
  secTypeRA2ne_128 = 6,
  secTypeRA2r_128 = 13,
  secTypeRA2_256 = 129,
  secTypeRA2ne_256 = 130,
  secTypeRA2r_256 = 133,
};

// The table name of number, or "[unknown secType <number>]".
plat::String secTypeName(int number);
// The number whose name equals name ignoring case; 0 when none does.
int secTypeFromName(const char* name);
// 128 for 3 to 14, 256 for 129 to 134, else 0.
int secTypeKeyLength(int number);
// The key length of an encrypted type (odd, or 14 or 134, with a key), else 0.
int secTypeEncryptionBits(int number);
// The localised "no encryption", "128-bit AES encryption" or "256-bit AES encryption".
plat::String secTypeEncryptionName(int number);
// True for the "ne" and "r" variants of RA2 and SSO.
bool isSecTypeNeOrR(int number);
// The members of the group name (ignoring case), or null.
const std::vector<int>* secTypeGroup(const char* name);
// Appends the types of a comma-separated list: names, and groups with an
// optional key-length filter ("RA2:256" exactly 256 bits, "RA2:128+" at
// least 128; none means "0+"). Items that name nothing contribute nothing.
void parseSecTypes(const char* text, std::vector<int>& types);

// Registers the "rfb_" message catalogue (first call only).
void registerMessages();

}  // namespace rfb
