// io::redactAddressesIn: a text (a log line) with every absolute address in
// it written as io::redactUrl writes it. plat's log path runs every message
// through it (product installs it with plat::setLogTextFilter), so that an
// address a log line forgot to redact still reaches no log with the
// password, ticket or sign-in state it carries:
//   io::redactAddressesIn("fetching https://u:pw@h/p?ticket=T#f failed")
//     gives "fetching https://<redacted>@h/p?ticket=<redacted> failed"
//
// What it cannot catch, and why values of our own travel as io::Address and
// parameters declare their log form: an address without "://" and without
// a path after its host ("//h", "user:pw@host"); one split by a blank, a
// quote or an angle bracket, as only its part before that character is
// seen; and a secret that is no address at all (a password or token on its
// own).
#pragma once

#include <string>

namespace io {

// An address is a run that starts with the scheme characters (letters,
// digits, "+-.", possibly none) before a "://" and ends before the first
// word end (plat::isWordEnd: a blank or a line end), quote ("'", "\"", "`")
// or angle bracket, less
// the punctuation at its end (".,;:!?)]}", which a sentence or a bracket
// around it puts there); a "<redacted>" in it is taken as part of it, so
// that a text this function wrote comes back unchanged. An apostrophe
// followed by an "@" before the run would end otherwise belongs to the
// user part (RFC 3986 lets it stand there unencoded), and the run goes on
// to that "@"; a quote around an address has none after it and ends it:
//   "url='https://u:it's@h/p' next" gives "url='https://<redacted>@h/p' next"
// Any other byte, a control byte too, is part of the address. Output that
// breaks an address at a line end leaves each half on a line of its own:
// the first half's "user:password" then reads as a host with a port that
// is no number, which redactUrl hides; the second half is a word that
// holds an "@" with a host and a path, query or fragment after it, and is
// written as an address whose user part (if any) ends at that "@":
//   "audit https://u:pw\n@h/p?t=T" gives "audit https://<redacted>\n@h/p?t=<redacted>"
//   "audit https://u:p\nw@h/p?t=T" gives "audit https://<redacted>\n<redacted>@h/p?t=<redacted>"
// Everything between the runs stays as it is.
std::string redactAddressesIn(const std::string& text);

// A value (a header's, a text in a request's or an answer's body) with
// every address in it written as io::redactUrl writes it. A value is a
// field of its own, not a sentence, so that more shapes are taken for an
// address than in a log line. The value is split into words at word ends
// (blanks and line ends), quotes and angle brackets ("<redacted>" is part of a word), but an
// apostrophe inside a word with an "@" after it, as above, is part of the
// word unless it follows "name=", where it opens a quoted value
// ("user='u:pw@h'" gives "user='<redacted>@h'"); punctuation
// at a word's end stays as it is, as above. A word is an address from its
// "scheme://" on (text before it stays: "url=https://..."), unless a "?",
// "#" or "@" comes first; and as a whole when it holds "@" or "?"
// ("u:pw@proxy:3128", "/cb?ticket=T", "cb?code=C"), begins with "//", or
// holds "#" and a "/" or "=" ("/cb#access_token=A"). Other words stay (a
// "#00ff00" or "#blue" is no address):
//   io::redactAddressesInValue("<https://h/a>; rel=next, //u:pw@h/b?t=T; rel=prev")
//     gives "<https://h/a>; rel=next, //<redacted>@h/b?t=<redacted>; rel=prev"
// What it cannot catch: an address split by a word end, quote or angle
// bracket, of which only the part in the word is seen ("//u:p w@h" shows
// "//u:p"). Its result is its own result: a value it wrote comes back
// unchanged.
std::string redactAddressesInValue(const std::string& value);

}  // namespace io
