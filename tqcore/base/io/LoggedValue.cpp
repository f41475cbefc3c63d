/*
 * Hides the whole value when its name marks a secret, and otherwise strips what its addresses
 * carry.
 */
#include "tqcore/base/io/LoggedValue.h"

#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/io/SecretName.h"

namespace io {

std::string loggedValue(const std::string& name, const std::string& value) {
  if (isSecretName(name)) return RedactedMarker;
  return redactAddressesInValue(value);
}

}  // namespace io
