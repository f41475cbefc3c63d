/*
 * Maps RFB security type numbers to names, key lengths and encryption, and parses comma-separated
 * lists of names and groups into numbers. kTypes is the name table that secTypeName and
 * secTypeFromName search. group() holds the member lists that secTypeGroup exposes and that
 * appendGroup filters through secTypeKeyLength. parseSecTypes tries each item as a type name first
 * and only then as a group. secTypeEncryptionName registers the rfb catalogue itself before
 * looking up its texts.
 */
#include "tqcore/libs/rfb/SecTypes.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/StrUtil.h"

namespace rfb {

namespace {

struct Named {
  int number;
  const char* name;
};

// Each number and each name appears once, so the lookups do not depend on the order of the table;
// names are compared ignoring case.
const Named kTypes[] = {
    {1, "None"},       {2, "PloxaAuth"}, {5, "RA2_128"},   {13, "RA2r_128"}, {6, "RA2ne_128"},
    {129, "RA2_256"},  {133, "RA2r_256"}, {130, "RA2ne_256"}, {11, "SSO_128"}, {14, "SSOr_128"},
    {12, "SSOne_128"}, {131, "SSO_256"},  {134, "SSOr_256"},  {132, "SSOne_256"}, {7, "SSPI"},
    {8, "SSPIne"},     {9, "Ticket"},     {10, "Ticketne"},   {3, "S3"},         {4, "S3ne"},
    {15, "KvmMgmt"},   {30, "Ard"},
};

struct Group {
  const char* name;
  std::vector<int> members;
};

// The groups are built on the first call, as a function-local static. i must lie in
// 0..kGroupCount-1, since nothing here checks it.
const Group& group(int i) {
  static const Group kGroups[] = {
      {"RA2", {13, 133, 5, 129}}, {"RA2r", {13, 133}}, {"RA2ne", {6, 130}},
      {"SSO", {14, 134, 11, 131}}, {"SSOr", {14, 134}}, {"SSOne", {12, 132}},
  };
  return kGroups[i];
}

// Must equal the number of entries in kGroups; secTypeGroup loops up to this count.
const int kGroupCount = 6;

// Registered before main, so that the texts exist before any is looked up.
bool registered = (registerMessages(), true);

// Appends the members of the group item names ("RA2:128+").
void appendGroup(const std::string& item, std::vector<int>& types) {
  std::string::size_type colon = item.find(':');
  std::string name = item.substr(0, colon);
  std::string filter = colon == std::string::npos ? "0+" : item.substr(colon + 1);
  const std::vector<int>* members = secTypeGroup(name.c_str());
  // Three cases add nothing: an unknown group, an empty filter ("RA2:"), and a filter not starting
  // with a digit ("RA2:x").
  if (!members || filter.empty() || filter[0] < '0' || filter[0] > '9') return;
  char* end = nullptr;
  long bits = strtol(filter.c_str(), &end, 10);
  // Any character after the digits other than '+' means an exact match, so "RA2:128x" behaves like
  // "RA2:128".
  bool atLeast = *end == '+';
  for (int member : *members) {
    int length = secTypeKeyLength(member);
    // For "RA2:128+" the bits are 128 with atLeast set, and the members 13, 133, 5, 129 have
    // lengths 128, 256, 128, 256, so all four are kept. For "RA2:256" only 133 and 129 are kept,
    // in member order.
    if (atLeast ? length >= bits : length == bits) types.push_back(member);
  }
}

}  // namespace

plat::String secTypeName(int number) {
  for (const Named& t : kTypes)
    if (t.number == number) return plat::String(t.name);
  return plat::String::format("[unknown secType %d]", number);
}

int secTypeFromName(const char* name) {
  if (!name) return 0;
  for (const Named& t : kTypes)
    if (strcasecmp(t.name, name) == 0) return t.number;
  return 0;
}

int secTypeKeyLength(int number) {
  // These are plain ranges, so numbers such as 7 (SSPI) and 9 (Ticket) also report 128.
  if (number >= 3 && number <= 14) return 128;
  if (number >= 129 && number <= 134) return 256;
  return 0;
}

int secTypeEncryptionBits(int number) {
  // Examples: 5 is odd, so it gets 128. 6 is even, so it gets 0. 1 is odd but has key length 0, so
  // it also gets 0.
  bool encrypted = number % 2 != 0 || number == 14 || number == 134;
  return encrypted ? secTypeKeyLength(number) : 0;
}

plat::String secTypeEncryptionName(int number) {
  // Registers first, so LOC_TR finds the keys even if this runs from another file's static
  // initialiser before SecTypes.cpp's own registration.
  registerMessages();
  switch (secTypeEncryptionBits(number)) {
    case 0: return plat::String(LOC_TR("rfb_security_no_encryption"));
    case 128: return plat::String(LOC_TR("rfb_security_128_AES"));
    // secTypeEncryptionBits yields only 0, 128 or 256, so the default case is the 256-bit one.
    default: return plat::String(LOC_TR("rfb_security_256_AES"));
  }
}

bool isSecTypeNeOrR(int number) {
  switch (number) {
    case 6: case 12: case 13: case 14: case 130: case 132: case 133: case 134: return true;
    default: return false;
  }
}

const std::vector<int>* secTypeGroup(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < kGroupCount; i++)
    if (strcasecmp(group(i).name, name) == 0) return &group(i).members;
  return nullptr;
}

void parseSecTypes(const char* text, std::vector<int>& types) {
  if (!text) return;
  std::string all(text);
  for (std::string::size_type start = 0;;) {
    std::string::size_type comma = all.find(',', start);
    std::string item = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Items are not trimmed, so " RA2" matches neither a name nor a group. Group names are not
    // type names (secTypeFromName("RA2") is 0), so they fall through to appendGroup.
    if (int number = secTypeFromName(item.c_str()))
      types.push_back(number);
    else
      appendGroup(item, types);
    // The text after the last comma is the final item; a trailing comma gives an empty item, which
    // contributes nothing.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

}  // namespace rfb
