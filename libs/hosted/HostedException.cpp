#include "libs/hosted/HostedException.h"

#include <cstring>


namespace hosted {

namespace {

const char* const kindNames[] = {"NoError",           "Configuration", "Bootstrap",
                                 "Discovery",         "Connection-Broker", "Rendezvous",
                                 "Data-Relay",        "Peer-to-Peer",  "Application"};

struct CodeDetail {
  const char* code;
  const char* detail;
};

const CodeDetail details[] = {
    {"Network", "Network failure"},
    {"BED", "Invalid BED"},
    {"JSON", "Invalid JSON"},
    {"ConfigPkg", "Invalid Bootstrap package"},
    {"AppData", "Handshake could not be started"},
    {"PeerAppData", "Peer sent invalid handshake"},
};

void copyField(char* field, size_t size, const char* text) {
  size_t n = strnlen(text, size - 1);
  memcpy(field, text, n);
  field[n] = 0;
}

}  // namespace

const char* HostedException::kindName(int kind) {
  if (kind < 0 || kind >= int(sizeof(kindNames) / sizeof(kindNames[0]))) return "Unknown";
  return kindNames[kind];
}

const char* HostedException::standardDetail(const char* code) {
  if (!code) return nullptr;
  for (const CodeDetail& d : details)
    if (strcmp(d.code, code) == 0) return d.detail;
  return nullptr;
}

void HostedException::init(int kind, const char* code) {
  setTypeName("Hosted");
  kind_ = kind;
  copyField(code_, sizeof(code_), code ? code : "GeneralError");
  proxyCode_[0] = 0;
  appendMessagef("Hosted %s error", kindName(kind));
}

void HostedException::setProxyCode(const char* code) {
  copyField(proxyCode_, sizeof(proxyCode_), code ? code : "");
}

HostedException::HostedException(int kind, const char* code, const char* detail) {
  init(kind, code);
  if (!detail) detail = standardDetail(code_);
  if (detail) appendMessagef(": %s", detail);
}

HostedException::HostedException(int kind, const HostedException& other) : plat::Exception(other) {
  if (other.kind_ == NoError) {
    msg_[0] = 0;
    init(kind, nullptr);
    return;
  }
  kind_ = other.kind_;
  memcpy(code_, other.code_, sizeof(code_));
  memcpy(proxyCode_, other.proxyCode_, sizeof(proxyCode_));
}

}  // namespace hosted
