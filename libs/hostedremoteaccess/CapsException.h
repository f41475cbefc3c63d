// The failures a caps request adds to those of the hosted service: an old
// client ("CAPSObsolete"), a redirect it will not follow ("CAPSBadRedirect")
// and credentials it was told to send but does not have ("CAPSNoCreds").
#pragma once

#include "libs/hosted/HostedException.h"

namespace hostedremoteaccess {

// Always of kind Application; the detail follows from the code:
// CapsException("CAPSObsolete") reads
// "Hosted Application error: Software update required". Another code takes
// the hosted service's standard detail, if it has one.
class CapsException : public hosted::HostedException {
public:
  explicit CapsException(const char* code);

  // The detail of one of the three codes above, else null.
  static const char* capsDetail(const char* code);
};

}  // namespace hostedremoteaccess
