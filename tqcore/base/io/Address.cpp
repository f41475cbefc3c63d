/*
 * Builds an Address by keeping the text as given and its io::redactUrl form beside it.
 */
#include "tqcore/base/io/Address.h"

#include <utility>

#include "tqcore/base/io/RedactUrl.h"

namespace io {

Address::Address(const char* text) : Address(std::string(text ? text : "")) {}

Address::Address(std::string text) : raw_(std::move(text)), shown_(redactUrl(raw_)) {}

}  // namespace io
