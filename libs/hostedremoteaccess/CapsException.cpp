/*
 * Maps the three caps codes to a detail and passes it, with kind Application, to the
 * HostedException constructor.
 */
#include "libs/hostedremoteaccess/CapsException.h"

#include <cstring>

namespace hostedremoteaccess {

const char* CapsException::capsDetail(const char* code) {
  // A null code yields a null detail without reaching strcmp.
  if (!code) return nullptr;
  if (strcmp(code, "CAPSObsolete") == 0) return "Software update required";
  if (strcmp(code, "CAPSBadRedirect") == 0) return "Bad redirect";
  if (strcmp(code, "CAPSNoCreds") == 0) return "Credentials required but not available";
  return nullptr;
}

CapsException::CapsException(const char* code)
    : hosted::HostedException(Application, code, capsDetail(code)) {}

}  // namespace hostedremoteaccess
