/*
 * Runs the "-uri" hand-off. It takes the URI from the command line, or from standard input when
 * the argument is "-". It checks that the URI uses the application's scheme, then sends it to the
 * running wizard as a "uri" message over SetupComms. Any plat::Exception on the way becomes one
 * formatted error box and exit status 1. The scheme is checked before the client is built, so a
 * refused URI never opens a connection.
 */
#include "libs/tqSetup/UriHandler.h"

#include <errno.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "libs/tqSetup/ErrorBox.h"
#include "libs/tqSetup/SetupComms.h"
#include "libs/tqSetup/SetupShared.h"
#include "tqcore/base/io/EndpointName.h"
#include "tqcore/base/io/EndpointUri.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Select.h"
#include "tqcore/libs/product/Init.h"

namespace tqSetup {

plat::String readUriFrom(int fd, int timeoutMs) {
  // One bound for the whole input, so that a trickle cannot hold it either.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string text;
  char chunk[1024];
  for (;;) {
    // Recomputed on every pass, so a writer that sends one byte at a time still runs out of time
    // at the single deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0 || !io::waitFd(fd, int(left.count()), true, false))
      throw plat::TimedOut("Timed out reading the URI");
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw plat::SystemException("read", errno);
    if (n == 0) break;
    text.append(chunk, size_t(n));
    // Allows one byte over the limit here so that a full-length URI plus its line feed can arrive.
    // With the limit at 8192, "8192 u's\n" is 8193 bytes and passes. A final 8193 u's without a
    // line feed is refused by the check after the loop.
    if (text.size() > MaxUriLength + 1) throw plat::Exception("URI too long");
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.size() > MaxUriLength) throw plat::Exception("URI too long");
  // A NUL would silently cut the URI when it is turned into a C string below, so such input is
  // refused.
  if (text.find('\0') != std::string::npos) throw io::EndpointInvalid("io_error_endpoint_general");
  return plat::String(text.c_str());
}

void checkHandoffUri(const char* uri) {
  if (!uri) throw io::EndpointInvalid("io_error_endpoint_general");
  io::EndpointUri parsed;
  parsed.parse(uri);
  // A URI without a scheme, such as "signin?ticket=1", compares as "" and is refused as
  // "Unsupported URI scheme ".
  const char* scheme = parsed.scheme.isNull() ? "" : parsed.scheme.str();
  if (strcmp(scheme, UrlScheme) != 0)
    throw plat::Exception(0, "Unsupported URI scheme %s", scheme);
}

namespace {

void sendUri(char** argv) {
  // Needs argv[0] for the identity and argv[2] for the URI; a missing one counts as an invalid
  // URI.
  if (!argv[0] || !argv[1] || !argv[2]) throw io::EndpointInvalid("io_error_endpoint_general");
  plat::String uri = strcmp(argv[2], "-") == 0 ? readUriFrom(0) : plat::String(argv[2]);
  checkHandoffUri(uri.str());
  SetupCommsClient client;
  // The string goes into the "uri" message body, and endMsg(true) completes that message.
  rdr::OutStreamV4& body = client.ipc().writeMsg("uri");
  body.writeString(uri.str());
  body.endMsg(true);
}

}  // namespace

int uriHandlerMain(char** argv) {
  try {
    // Sets the identity before anything can throw, so the error box's localized text and logging
    // have it.
    product::initIdentity(argv[0], "ploxaconnectsetup", "tqSetup_setupapp_name_r");
    sendUri(argv);
    return 0;
  } catch (const plat::Exception& e) {
    plat::String text = loc::formatArgs(LOC_TR_RAW("tqSetup_urihandler_error_fmt"),
                                        loc::FormatArgs().addText(e.str()));
    showErrorBox(text.str());
    return 1;
  }
}

}  // namespace tqSetup
