// PAC execution: the script is fetched and run in a child process, so that a
// script that loops or grows without end can be stopped by killing it. The
// child runs the script in an embedded JavaScript engine (duktape) whose
// only functions beyond the language itself are the standard PAC helpers;
// it has a time limit (alarm and CPU limit), a memory cap in the engine's
// allocator, and no descriptor but its answer pipe once the script is
// fetched. The answer reaches the caller through a run-loop source on the
// read end of that pipe.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <duktape.h>

#include "CFNetwork/CFNetworkStandIn.h"
#include "CFNetwork/CFProxySupport.h"
#include "CoreFoundation/CFSocket.h"
#include "CoreFoundation/CFString.h"

namespace {

// A fetched script above this size is refused in fetchScript; the readers stop taking data soon
// after passing it.
const size_t MaxScriptBytes = 1 << 20;
// Caps the answer text the child writes. The parent allows a few bytes more for the "OK " or "ERR
// " prefix.
const size_t MaxAnswerBytes = 65536;
const CFIndex PacFileError = 308;  // kCFErrorPACFileError

// Atomic so that CFNetworkStandInSetPacLimits may run on any thread; the child reads the values it
// inherits at fork.
std::atomic<int> limitSeconds{60};
std::atomic<size_t> limitMemory{32u << 20};

// ---- child side ----

int answerFd = -1;

// Stops quietly on a write error or zero write, so a partial answer shows up in the parent as text
// it cannot parse.
void writeAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = write(fd, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += size_t(n);
  }
}

// Writes "<kind> <text>", then exits without running the parent's atexit handlers or flushing its
// buffers. Closing the pipe at exit is the end-of-answer mark the parent waits for.
[[noreturn]] void childAnswer(const std::string& kind, const std::string& text, int status) {
  writeAll(answerFd, kind + " " + text.substr(0, MaxAnswerBytes));
  _exit(status);
}

// Every engine block is prefixed with this header so that free and realloc can learn the block's
// size. The pad makes the header two words long.
struct AllocHeader {
  size_t size;
  size_t pad;
};
// The engine's live bytes, counted only in the single-threaded child.
size_t allocated = 0;

void* capAlloc(void*, duk_size_t size) {
  if (size == 0) return nullptr;
  // Tests size alone first so the sum cannot wrap around. With the default 32 MiB cap and 30 MiB
  // in use, a 3 MiB request gets null, which the engine reports as out of memory.
  if (size > limitMemory.load() || allocated + size > limitMemory.load()) return nullptr;
  auto* h = static_cast<AllocHeader*>(malloc(sizeof(AllocHeader) + size));
  if (!h) return nullptr;
  h->size = size;
  allocated += size;
  return h + 1;
}

void capFree(void*, void* ptr) {
  if (!ptr) return;
  AllocHeader* h = static_cast<AllocHeader*>(ptr) - 1;
  allocated -= h->size;
  free(h);
}

void* capRealloc(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return capAlloc(udata, size);
  if (size == 0) {
    capFree(udata, ptr);
    return nullptr;
  }
  AllocHeader* h = static_cast<AllocHeader*>(ptr) - 1;
  size_t old = h->size;
  // Shrinking is always allowed; only growth is measured against the cap. On refusal the old block
  // stays valid, as realloc semantics require.
  if (size > old && (size > limitMemory.load() || allocated - old + size > limitMemory.load()))
    return nullptr;
  auto* n = static_cast<AllocHeader*>(realloc(h, sizeof(AllocHeader) + size));
  if (!n) return nullptr;
  allocated = allocated - old + size;
  n->size = size;
  return n + 1;
}

// Engine failures end the child here, with a message and exit status 1, so control never goes back
// into the failed engine.
void fatalHandler(void*, const char* msg) {
  childAnswer("ERR", std::string("script engine failure: ") + (msg ? msg : ""), 1);
}

// Resolves IPv4 only and takes the first result; "" when nothing resolves.
std::string firstAddress(const char* host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return "";
  char buf[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
  freeaddrinfo(res);
  return buf;
}

duk_ret_t jsDnsResolve(duk_context* ctx) {
  std::string addr = firstAddress(duk_safe_to_string(ctx, 0));
  // PAC scripts expect null, not an empty string, for a host that does not resolve.
  if (addr.empty())
    duk_push_null(ctx);
  else
    duk_push_string(ctx, addr.c_str());
  return 1;
}

duk_ret_t jsMyIpAddress(duk_context* ctx) {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  std::string addr = firstAddress(name);
  // Falls back to the loopback address when the machine's own name does not resolve.
  duk_push_string(ctx, addr.empty() ? "127.0.0.1" : addr.c_str());
  return 1;
}

// The standard PAC helper functions written in JavaScript, evaluated in the engine before the
// script itself.
const char helperScript[] =
#include "CFNetwork/PacScriptHelpers.inc"
    ;

bool readFileText(const std::string& path, std::string& out, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open PAC file " + path + ": " + strerror(errno);
    return false;
  }
  char buf[8192];
  ssize_t n;
  // Stops once more than MaxScriptBytes is held, so a huge file is not read to its end;
  // fetchScript then refuses it.
  while ((n = read(fd, buf, sizeof buf)) > 0 && out.size() <= MaxScriptBytes)
    out.append(buf, size_t(n));
  close(fd);
  if (n < 0) {
    error = std::string("cannot read PAC file: ") + strerror(errno);
    return false;
  }
  return true;
}

// A plain HTTP/1.0 GET of the script.
bool fetchHttp(const std::string& rest, std::string& out, std::string& error) {
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  // Splits "host[:port]/path" and drops any "user@" part. For example, "u@[::1]:8080/p.pac" gives
  // host "::1", port "8080" and path "/p.pac". Without a slash, the path is "/".
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  size_t at = hostPort.rfind('@');
  if (at != std::string::npos) hostPort = hostPort.substr(at + 1);
  std::string host = hostPort, port = "80";
  if (!hostPort.empty() && hostPort[0] == '[') {
    size_t close = hostPort.find(']');
    host = hostPort.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (close != std::string::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':')
      port = hostPort.substr(close + 2);
  } else if (size_t colon = hostPort.rfind(':'); colon != std::string::npos) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0) {
    error = "cannot resolve PAC host " + host;
    return false;
  }
  int fd = -1;
  // Tries each resolved address in turn and keeps the first socket that connects.
  for (addrinfo* ai = res; ai && fd < 0; ai = ai->ai_next) {
    fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd >= 0 && connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(res);
  if (fd < 0) {
    error = "cannot connect to PAC host " + hostPort;
    return false;
  }
  writeAll(fd, "GET " + path + " HTTP/1.0\r\nHost: " + hostPort +
                   "\r\nAccept: */*\r\nConnection: close\r\n\r\n");
  std::string reply;
  char buf[8192];
  ssize_t n;
  // Leaves room for headers above the script limit; "Connection: close" makes the end of input the
  // end of the reply.
  while ((n = read(fd, buf, sizeof buf)) > 0 && reply.size() <= MaxScriptBytes + 65536)
    reply.append(buf, size_t(n));
  close(fd);
  size_t end = reply.find("\r\n\r\n");
  size_t sp = reply.find(' ');
  if (end == std::string::npos || sp == std::string::npos || reply.compare(0, 5, "HTTP/") != 0) {
    error = "bad HTTP answer for the PAC file";
    return false;
  }
  // The status is the number after the first space of the status line; any value other than 200
  // fails.
  int status = atoi(reply.c_str() + sp + 1);
  if (status != 200) {
    error = "PAC file request answered status " + std::to_string(status);
    return false;
  }
  out = reply.substr(end + 4);
  return true;
}

bool fetchScript(const std::string& url, std::string& out, std::string& error) {
  size_t sep = url.find("://");
  std::string scheme = sep == std::string::npos ? "" : url.substr(0, sep);
  for (char& c : scheme) c = char(tolower((unsigned char) c));
  std::string rest = sep == std::string::npos ? url : url.substr(sep + 3);
  bool ok;
  if (scheme == "file") {
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    ok = !rest.empty() && rest[0] == '/' && readFileText(rest, out, error);
    if (!ok && error.empty()) error = "bad PAC file URL";
  } else if (scheme == "http") {
    ok = fetchHttp(rest, out, error);
  } else {
    error = "unsupported PAC URL scheme '" + scheme + "'";
    return false;
  }
  if (ok && out.size() > MaxScriptBytes) {
    error = "PAC file too large";
    return false;
  }
  return ok;
}

std::string hostOfUrl(const std::string& url) {
  size_t sep = url.find("://");
  std::string rest = sep == std::string::npos ? url : url.substr(sep + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (!rest.empty() && rest[0] == '[') return rest.substr(1, rest.find(']') - 1);
  return rest.substr(0, rest.rfind(':'));
}

[[noreturn]] void runChild(int fd, const std::string& pacUrl, const std::string& targetUrl) {
  answerFd = fd;
  // Restores the default action so the alarm kills the child; SIGPIPE is ignored so a closed pipe
  // only fails the write.
  signal(SIGALRM, SIG_DFL);
  signal(SIGPIPE, SIG_IGN);
  int seconds = limitSeconds.load();
  // CPU time has a soft limit, which sends SIGXCPU, and a hard limit one second higher, which
  // sends SIGKILL. The alarm bounds wall-clock time, including the fetch.
  rlimit cpu{rlim_t(seconds), rlim_t(seconds) + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  alarm(unsigned(seconds));

  std::string script, error;
  // Exit status 0 here and for script errors; the answer text, not the status, tells the parent
  // what went wrong.
  if (!fetchScript(pacUrl, script, error)) childAnswer("ERR", error, 0);
  // From here on the script needs nothing but the answer pipe.
  if (fd > 0) close_range(0, unsigned(fd) - 1, 0);
  // Keeps only the answer pipe open, closing every descriptor below and above it.
  close_range(unsigned(fd) + 1, ~0U, 0);

  duk_context* ctx = duk_create_heap(capAlloc, capRealloc, capFree, nullptr, fatalHandler);
  if (!ctx) childAnswer("ERR", "script engine failure: no memory", 1);
  duk_push_c_function(ctx, jsDnsResolve, 1);
  duk_put_global_string(ctx, "dnsResolve");
  duk_push_c_function(ctx, jsMyIpAddress, 0);
  duk_put_global_string(ctx, "myIpAddress");
  // Evaluates the helpers first so the script can call them, then pops their result.
  if (duk_peval_string(ctx, helperScript) != 0)
    childAnswer("ERR", std::string("PAC helpers: ") + duk_safe_to_string(ctx, -1), 1);
  duk_pop(ctx);
  // Gives the compiled script the name "proxy.pac" for its error messages. The first call runs the
  // script's top level, which defines its functions.
  duk_push_string(ctx, "proxy.pac");
  if (duk_pcompile_lstring_filename(ctx, 0, script.data(), script.size()) != 0 ||
      duk_pcall(ctx, 0) != 0)
    childAnswer("ERR", std::string("PAC script: ") + duk_safe_to_string(ctx, -1), 0);
  duk_pop(ctx);
  if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1))
    childAnswer("ERR", "PAC script defines no FindProxyForURL", 0);
  // Calls FindProxyForURL(url, host) with the two strings just pushed.
  duk_push_string(ctx, targetUrl.c_str());
  duk_push_string(ctx, hostOfUrl(targetUrl).c_str());
  if (duk_pcall(ctx, 2) != 0)
    childAnswer("ERR", std::string("FindProxyForURL: ") + duk_safe_to_string(ctx, -1), 0);
  // Coerces whatever the function returns to a string; the parent then parses it as a PAC answer.
  childAnswer("OK", duk_safe_to_string(ctx, -1), 0);
}

// ---- parent side ----

struct PacRun {
  pid_t pid = -1;
  int fd = -1;
  std::string output;
  CFProxyAutoConfigurationResultCallback callback = nullptr;
  CFStreamClientContext context{};
  // Set by finish, so that later read call-outs for the same socket do nothing.
  bool answered = false;
};

void reap(PacRun* run, int* status) {
  if (run->pid <= 0) return;
  while (waitpid(run->pid, status, 0) < 0 && errno == EINTR) {
  }
  // Marks the child as reaped, so releaseRun neither kills nor waits for it a second time.
  run->pid = -1;
}

// The socket's context release: the run is over or abandoned.
void releaseRun(const void* info) {
  auto* run = static_cast<PacRun*>(const_cast<void*>(info));
  // When the run is abandoned before an answer, the child is killed and then reaped so it leaves
  // no zombie.
  if (run->pid > 0) kill(run->pid, SIGKILL);
  int status = 0;
  reap(run, &status);
  if (run->fd >= 0) close(run->fd);
  // Releases the client info that CFNetworkExecuteProxyAutoConfigurationURL retained.
  if (run->context.release) run->context.release(run->context.info);
  delete run;
}

CFErrorRef makeError(const std::string& text) {
  CFStringRef domain = CFSTR("kCFErrorDomainCFNetwork");
  CFStringRef desc = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  // Falls back to a fixed text when the given text cannot be made into a CFString.
  if (!desc) desc = CFStringCreateWithCString(nullptr, "PAC execution failed", kCFStringEncodingUTF8);
  const void* keys[] = {kCFErrorLocalizedDescriptionKey};
  const void* values[] = {desc};
  CFDictionaryRef info = CFDictionaryCreate(nullptr, keys, values, 1,
                                            &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
  CFErrorRef error = CFErrorCreate(nullptr, domain, PacFileError, info);
  CFRelease(info);
  CFRelease(desc);
  return error;
}

void finish(CFSocketRef s, PacRun* run) {
  // Invalidates the socket first so no more read call-outs come. The exit status is used only when
  // the child wrote no recognizable answer, for example after SIGKILL from the CPU hard limit.
  CFSocketInvalidate(s);
  int status = 0;
  reap(run, &status);
  run->answered = true;
  CFArrayRef list = nullptr;
  CFErrorRef error = nullptr;
  const std::string& out = run->output;
  if (out.compare(0, 3, "OK ") == 0)
    list = CFNetworkStandInCopyProxiesFromPacAnswer(out.c_str() + 3);
  else if (out.compare(0, 4, "ERR ") == 0)
    error = makeError(out.substr(4));
  else if (WIFSIGNALED(status))
    error = makeError("PAC execution ended by signal " + std::to_string(WTERMSIG(status)));
  else
    error = makeError("PAC execution gave no answer");
  // The callback may release the source; the socket (and run) stay alive
  // until the socket's call-out returns.
  run->callback(run->context.info, list, error);
  if (list) CFRelease(list);
  if (error) CFRelease(error);
}

// The pipe is non-blocking, so this drains all bytes available now. It returns on EAGAIN to wait
// for more, and finishes on end of input or a read error.
void readAnswer(CFSocketRef s, CFSocketCallBackType, CFDataRef, const void*, void* info) {
  auto* run = static_cast<PacRun*>(info);
  if (run->answered) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(run->fd, buf, sizeof buf);
    if (n > 0) {
      // Past the cap it keeps reading but stores nothing, so the child's writes never block.
      if (run->output.size() < MaxAnswerBytes + 8) run->output.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    finish(s, run);
    return;
  }
}

std::string textOf(CFURLRef url) {
  CFStringRef s = CFURLGetString(url);
  // Four bytes per UTF-16 unit covers any UTF-8 encoding, plus one for the terminator.
  CFIndex size = CFStringGetLength(s) * 4 + 1;
  std::string buf(size_t(size), '\0');
  if (!CFStringGetCString(s, &buf[0], size, kCFStringEncodingUTF8)) return "";
  buf.resize(strlen(buf.c_str()));
  return buf;
}

}  // namespace

void CFNetworkStandInSetPacLimits(int seconds, size_t memoryBytes) {
  // A value of zero or below restores the default for that limit.
  limitSeconds = seconds > 0 ? seconds : 60;
  limitMemory = memoryBytes > 0 ? memoryBytes : (32u << 20);
}

CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationURL(
    CFURLRef proxyAutoConfigURL, CFURLRef targetURL, CFProxyAutoConfigurationResultCallback cb,
    CFStreamClientContext* clientContext) {
  // Returns null, with no callback, on a null argument, or when the pipe or fork fails.
  if (!proxyAutoConfigURL || !targetURL || !cb) return nullptr;
  std::string pacUrl = textOf(proxyAutoConfigURL);
  std::string target = textOf(targetURL);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal is set after fork, so a parent that already exited is caught by comparing
    // parent ids.
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    runChild(fds[1], pacUrl, target);
  }
  // Only the child holds the write end from here on, so its exit is seen as end of input.
  close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

  auto* run = new PacRun;
  run->pid = pid;
  run->fd = fds[0];
  run->callback = cb;
  if (clientContext) {
    run->context = *clientContext;
    // The client info is retained for the run's lifetime; releaseRun releases it.
    if (run->context.retain) run->context.info = run->context.retain(run->context.info);
  }
  // releaseRun, as the socket context's release, frees the run once the socket is done with it.
  CFSocketContext socketContext{0, run, nullptr, releaseRun, nullptr};
  CFSocketRef socket =
      CFSocketCreateWithNative(nullptr, fds[0], kCFSocketReadCallBack, readAnswer, &socketContext);
  CFRunLoopSourceRef source = CFSocketCreateRunLoopSource(nullptr, socket, 0);
  // Only the returned source is kept; the caller schedules it on a run loop to receive the answer.
  CFRelease(socket);
  return source;
}
