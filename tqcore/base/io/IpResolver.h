// io::IpResolver: asynchronous host-name resolution (the answer comes later
// on the requester's thread), and io::IpResolver::ipResolve, the blocking
// lookup behind it and behind the synchronous TCP connect. Resolvers are
// handed out by io::IpResolverMgr (IpResolverMgr.h).
#pragma once

#include <vector>

#include "tqcore/base/io/IpInfo.h"
#include "tqcore/base/plat/Exception.h"

namespace io {

class IpResolver {
public:
  // The requester's side of one lookup.
  class Callback {
  public:
    virtual ~Callback() {}
    virtual void resolved(IpResolver* resolver, const std::vector<IpInfo>& addresses) = 0;
    // error is an io::GetAddrInfoException (lookup failure) or an
    // IpResolveException (the resolver machinery failed).
    virtual void failed(IpResolver* resolver, const plat::Exception& error) = 0;
    // The resolver was destroyed while this callback's request was queued.
    virtual void resolverGone(IpResolver* resolver) = 0;
  };

  // Failures of the resolver machinery itself; type name "IpResolve".
  class IpResolveException : public plat::Exception {
  public:
    explicit IpResolveException(const char* text);
  };

  // Queues a lookup of host and port for family (0 for IPv4 and IPv6,
  // AF_INET, AF_INET6); exactly one of resolved or failed follows later,
  // on the calling thread, unless cancelled.
  virtual void resolve(Callback* callback, const char* host, int port, int family) = 0;
  // Every queued request of callback keeps its place but loses its
  // callback, so its answer is dropped.
  virtual void cancel(Callback* callback) = 0;
  // Requests sent and not answered yet.
  virtual int pendingCount() = 0;
  virtual ~IpResolver() {}

  // Blocking lookup of host and port (service "%d") for family, the
  // addresses in the order getaddrinfo returned them. Throws
  // io::GetAddrInfoException with getaddrinfo's code, or with code
  // EAI_FAIL-style 1 and "getaddrinfo for host <host>" when no address of
  // the family came back; a host longer than 255 bytes fails at once with
  // EAI_NONAME (no such name).
  static void ipResolve(std::vector<IpInfo>& addresses, const char* host, int port, int family);
};

}  // namespace io
