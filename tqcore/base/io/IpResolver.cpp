/*
 * Runs the blocking lookup behind the asynchronous resolvers. It calls getaddrinfo for stream
 * sockets with the port as the service, keeps only entries of the requested family, and turns
 * every failure into GetAddrInfoException.
 */
#include "tqcore/base/io/IpResolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/plat/LogSrc.h"

namespace io {

namespace {

plat::LogSrc& logSrc() {
  // The log source is built on first use; registeredSrc forces that during static initialisation.
  static plat::LogSrc src("IpResolver");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

struct AddrInfoList {
  // Frees the list on every way out, the throws included.
  ~AddrInfoList() {
    if (list) freeaddrinfo(list);
  }
  addrinfo* list = nullptr;
};

}  // namespace

IpResolver::IpResolveException::IpResolveException(const char* text) : plat::Exception(text) {
  setTypeName("IpResolve");
}

void IpResolver::ipResolve(std::vector<IpInfo>& addresses, const char* host, int port, int family) {
  logSrc().debug("ipResolve(host=%s, port=%d, family=%d)", host, port, family);
  os::initSockets();
  // Cleared first, so on a throw the caller never sees older contents.
  addresses.clear();
  // A longer name cannot be sent to the resolver thread whole; cutting it
  // would look up another name.
  if (strlen(host) > 255)
    throw GetAddrInfoException("getaddrinfo", EAI_NONAME);

  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  char service[16];
  // 16 bytes hold any int in decimal.
  snprintf(service, sizeof service, "%d", port);
  AddrInfoList result;
  int rc = getaddrinfo(host, service, &hints, &result.list);
  if (rc != 0)
    throw GetAddrInfoException("getaddrinfo", rc);

  for (addrinfo* ai = result.list; ai; ai = ai->ai_next) {
    // Family 0 keeps only IPv4 and IPv6, dropping other families getaddrinfo may return.
    bool wanted = family == 0 ? ai->ai_family == AF_INET || ai->ai_family == AF_INET6
                              : ai->ai_family == family;
    if (!wanted)
      continue;
    addresses.emplace_back(ai->ai_addr, ai->ai_addrlen);
    logSrc().debug("Resolved %s", addresses.back().endpointText());
  }
  // Every entry filtered out counts as a failure, code 1 with the host in the text.
  if (addresses.empty()) {
    plat::String text = plat::String::format("getaddrinfo for host %s", host);
    throw GetAddrInfoException(text.str(), 1);
  }
}

}  // namespace io
