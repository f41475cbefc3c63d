// The socket helpers every descriptor of the system is made with: close-on-
// exec from birth, blocking mode, pipes and socket pairs, connect, bind and
// accept, the process's descriptor limit and DSCP marking. They keep the
// os namespace but sit in the io library, because the connections,
// listeners and the wake-up pipe of io are made with them.
//
// Every failure is a plat::SystemException whose text names the failed call
// and whose error number is errno, unless a function says otherwise.
#pragma once

#include <sys/socket.h>

namespace io {
class IpInfo;
}

namespace os {

// Clears (inheritable false) or sets FD_CLOEXEC: throws "setInheritable".
void setInheritable(int fd, bool inheritable);
// The same; false with errno kept instead of throwing.
bool setInheritableQuiet(int fd, bool inheritable);
// Whether fd survives exec: throws "getInheritable".
bool getInheritable(int fd);
// Clears (blocking) or sets O_NONBLOCK: throws "setBlocking".
void setBlocking(int fd, bool blocking);

// A close-on-exec duplicate of fd: "fcntl(F_DUPFD_CLOEXEC)"; when the system
// refuses that command, dup and setInheritable from then on ("dup",
// "setInheritable").
int dupCloexec(int fd);
// dup2(from, to) with the new descriptor close-on-exec; returns to. from
// equal to to fails with EINVAL ("dup2").
int dup2Cloexec(int from, int to);

// A pipe whose ends are both close-on-exec ("pipe"): fds[0] reads.
void makePipe(int fds[2]);
// A local stream socket pair, both ends close-on-exec ("socketpair").
void makeSocketPair(int fds[2]);
// initSockets, then a close-on-exec socket ("socket").
int socketCloexec(int domain, int type, int protocol);

// initSockets, then a close-on-exec socket of the address's family and the
// given type, non-blocking unless blocking ("setBlocking"), connected to
// address (retried on EINTR). A connect still in progress (EINPROGRESS)
// returns the descriptor too; another failure closes it and throws
// "connect". Sockets other than stream sockets are marked with the DSCP
// value.
int connectSocket(const struct sockaddr* address, socklen_t length, int type, bool blocking);
int connectSocket(const io::IpInfo& address, int type, bool blocking);

// accept on a listening socket (retried on EINTR); the new descriptor is
// close-on-exec and marked with the DSCP value. -1 when nothing is pending
// (EAGAIN) or the peer gave up (ECONNABORTED); other failures throw
// "accept".
int acceptSocket(int fd);

// A close-on-exec socket of the address's family and the given type, with
// SO_REUSEADDR and SO_REUSEPORT when asked ("setsockopt"), IPV6_V6ONLY on
// IPv6 (a failure is only logged), bound to address ("bind"), and marked
// with the DSCP value when mark is set. The caller owns the descriptor.
int bindSocket(const struct sockaddr* address, socklen_t length, int type, bool reuseAddress,
               bool reusePort, bool mark);
int bindSocket(const io::IpInfo& address, int type, bool reuseAddress, bool reusePort, bool mark);

// The process-wide DSCP value (0: no marking) for sockets made from now on.
void setDscp(int value);
int getDscp();
// Marks fd with the DSCP value: IP_TOS (IPv4) or IPV6_TCLASS (IPv6) set to
// value * 4; other families are left alone, failures only logged.
void markDscp(int fd);

// Raises the receive (SO_RCVBUF) or send (SO_SNDBUF) buffer of fd to bytes
// unless it is already that large; on ENOMEM or ENOBUFS retries with four
// fifths of the request while that stays above the current size. Other
// failures throw "setsockopt(SO_RCVBUF)" / "getsockopt(SO_RCVBUF)" (or
// SO_SNDBUF).
void setBufferSize(int fd, int bytes, int option);

// Once per process, before the first socket: ignores SIGPIPE when it has
// its default action, keeps the descriptor limit and lowers a soft limit
// of 1025 or more to 1024 (the select loop handles descriptors below 1024
// only). Problems are logged, never thrown.
void initSockets();

// In a new child just before exec: SIGPIPE back to its default action and,
// when initSockets ran and restore is set, the descriptor limit the
// process started with. Async-signal-safe.
void restoreFileLimit(bool restore);

}  // namespace os
