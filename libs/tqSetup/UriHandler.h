// The "-uri" mode: the browser's final redirect of signing in opens the
// application's URL scheme, and the system starts the executable with
// "-uri <uri>" (or "-uri -" with the URI on standard input, as the
// application loop's relaunch passes it, so that the ticket in it does not
// show in the process list). The URI goes to the running wizard over
// "SetupComms".
#pragma once

#include "tqcore/base/plat/String.h"

namespace tqSetup {

// The mode's entry, argv as main got it ("-uri" at argv[1]). Returns 0 once
// the URI was sent; on any plat::Exception shows the error box
// ("tqSetup_urihandler_error_fmt") and returns 1. A URI whose scheme is not
// the application's is refused ("Unsupported URI scheme %s") before any
// connection is made; a missing argument is an invalid URI.
int uriHandlerMain(char** argv);

// Checks a URI for the hand-off: it parses (io::EndpointInvalid otherwise;
// null is invalid) and its scheme is the application's; else
// plat::Exception "Unsupported URI scheme %s" (the scheme, or empty).
void checkHandoffUri(const char* uri);

// How long "-uri -" waits for the whole URI on standard input, as long as
// every other wait of the hand-off.
const int UriInputTimeoutMs = 10000;

// Reads the URI that "-uri -" passes on fd: at most 8192 bytes, up to the
// end of input, a final line feed removed. Longer input throws
// plat::Exception "URI too long"; input that has not ended within timeoutMs
// (a launcher that keeps it open without writing) throws plat::TimedOut
// "Timed out reading the URI".
plat::String readUriFrom(int fd, int timeoutMs = UriInputTimeoutMs);

}  // namespace tqSetup
