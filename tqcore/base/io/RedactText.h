// io::redactAddressesIn: a text (a log line) with every absolute address in
// it written as io::redactUrl writes it. plat's log path runs every message
// through it (product installs it with plat::setLogTextFilter), so that an
// address a log line forgot to redact still reaches no log with the
// password, ticket or sign-in state it carries:
//   io::redactAddressesIn("fetching https://u:pw@h/p?ticket=T#f failed")
//     gives "fetching https://<redacted>@h/p?ticket=<redacted> failed"
//
// What it cannot catch, and why values of our own travel as io::Address and
// parameters declare their log form: an address without "://" ("//h/p",
// "user:pw@host"); one split by a blank, a control character, a quote or an
// angle bracket, as only its part before that character is seen; and a
// secret that is no address at all (a password or token on its own).
#pragma once

#include <string>

namespace io {

// An address is a run that starts with the scheme characters (letters,
// digits, "+-.", possibly none) before a "://" and ends before the first
// blank, control character, quote ("'", "\"", "`") or angle bracket, less
// the punctuation at its end (".,;:!?)]}", which a sentence or a bracket
// around it puts there); a "<redacted>" in it is taken as part of it, so
// that a text this function wrote comes back unchanged. Everything between
// the runs stays as it is.
std::string redactAddressesIn(const std::string& text);

}  // namespace io
