// The helper channel's message as it travels: name and body framed as one
// message of the wizard's and helper's protocol.
#pragma once

#include <string>

#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/OutStreamV4.h"

inline std::string framedHelperMessage(const char* name, const std::string& body) {
  rdr::MemOutStream mem;
  rdr::OutStreamV4 framed(&mem);
  framed.startMsg();
  framed.writeShortString(name);
  framed.writeBytes(body.data(), int(body.size()));
  framed.endMsg(true);
  return std::string(reinterpret_cast<const char*>(mem.data()), size_t(mem.length()));
}
