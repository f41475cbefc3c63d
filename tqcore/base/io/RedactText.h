// io::redactAddressesIn, the log rule: a text (a log line) with every
// address in it written as io::redactUrl writes it and every query's values
// hidden, wherever they stand. plat's log path runs every message through
// it (the product installs it with plat::setLogTextFilter), so that an
// address a log line forgot to redact reaches no log with the password,
// ticket or sign-in state it carries:
//   io::redactAddressesIn("fetching https://u:pw@h/p?ticket=T#f failed")
//     gives "fetching https://<redacted>@h/p?ticket=<redacted> failed"
// io::redactAddressesInValue, the value rule, does the same for a field (a
// header's value, a text in a body), in which it takes more shapes for an
// address. What the log rule wrote passes it again unchanged, and so does
// what the value rule wrote unless the text held "redacted" of its own
// (below); a text with nothing to hide stays as it is.
//
// What the log rule hides:
// - an address with a scheme ("scheme://..."): its user part, its query's
//   values and its fragment; an "&" with a "name=value" item after it in
//   its path, no "?" before it, begins its query, as a raw address in a
//   query's value leaves the items after it ("http://h/cb&state=S" gives
//   "http://h/cb&state=<redacted>");
// - the rest of an address that a line end broke before or after its "@":
//   a word whose "@" has a host after it and then a path, query, fragment
//   or port ("pw@mirror.example/p?t=T", "pw@proxy.example:3128"), which
//   loses what lies before its "@"; the first half, "https://u:pw", reads
//   as a host with a port that is no number and is hidden whole;
// - a query's values in any word: after a "?", "&" or "#" with a
//   "name=value" item after it ("GET /cb?ticket=T", "mirror.example/p?t=T"
//   or "?t=T" on a line of their own), the fragment after them dropped; a
//   fragment on its own, and a query that holds an "@" (which may end a
//   user part), go whole ("/cb#access_token=A" gives "/cb#<redacted>");
// - whatever follows a "?" or "#" that comes after a "/" in its word, even
//   without "=" ("GET /cb?TOKEN" gives "GET /cb?<redacted>",
//   "mirror.example/cb#TOKEN" gives "mirror.example/cb#<redacted>");
// - the items a line end inside a query leaves at a word's start: a word
//   whose text before its first "&" or "#" with a "name=value" after it
//   holds none of "/", "?", "#", ":" and "@" is read as items from its
//   start, since that text can only be an item's rest or a whole item (a
//   path, an address or a host with a port holds one of them):
//   "ticket=T&state=S" and "ket=T&state=S" give
//   "ticket=<redacted>&state=<redacted>" and "ket=<redacted>&state=<redacted>",
//   "8Rw2Zp&x=1" gives "<redacted>&x=<redacted>"; a word that begins with
//   "name=" (or "=", a line end having broken its name off) and holds a
//   later "&" or "#" with a "name=value" item after it is read as items
//   from its start whatever its values hold, "/", "+", "=", ":" or "@"
//   ("ket=T/AbQ+Cd/EfR==&state=S" gives "ket=<redacted>&state=<redacted>",
//   "redirect_uri=http://127.0.0.1:5000/cb&state=S" gives
//   "redirect_uri=<redacted>&state=<redacted>", and one that holds an "@"
//   goes whole); and a word that begins with one item whose name is a
//   credential's (io::isSecretName) loses its value ("state=S" and
//   "access_token=A" give "state=<redacted>" and "access_token=<redacted>").
// "Continue? yes", "#12", "#00ff00", "x=1", "a=b?c", "?=x",
// "PATH=/usr/bin:/bin", "a/b&c" and "me@mail.example" stay.
// What it also hides, though it is no secret: an authority that reads as
// no host and port, whole ("https://host:65536/p" and
// "https://a.example:443,https://b.example:443" give "https://<redacted>");
// what lies before the "@" of any word shaped as a rest
// ("git@host:org/repo.git" gives "<redacted>@host:org/repo.git",
// "@scope/pkg@1.2.3" gives "<redacted>@1.2.3"); a word's first part
// before "&name=value" ("Tom&Jerry=1" gives "<redacted>&Jerry=<redacted>");
// an address that is a value in items at a word's start, host and path
// too ("url=https://h/p?a=1&b=2" gives "url=<redacted>&b=<redacted>");
// and what follows a "?" or "#" after a path ("docs/faq#12").
// What it does not see, and why values of our own travel as io::Address
// and parameters declare their log form: a line end inside the last item
// of a query, after its "=", with no item after it (the value's rest reads
// as a word: "?t=T1-Hn" LF "8Rw2Zp" shows "8Rw2Zp"); a line end inside a
// value, or just after its "=", where the value's rest on the next line
// holds "/", ":" or "@" and another item follows it (the rest reads as a
// path or a host, as "a/b&c=d" does: "?t=" LF "T1/Hn&s=S" shows "T1/Hn");
// an item that a line end leaves alone at a word's start, with no other
// item after it and a name that is no credential's ("code=C"; "x=1" must
// stay); a password of digits only, up to 65535, broken before its "@"
// ("https://inst:4711" reads as a host and port); an address without a
// scheme that has neither a path nor a port ("u:pw@proxy.example" reads as
// an e-mail address, which stays); a header map; a token or password on
// its own. The HAR file never passes it.
#pragma once

#include <string>
#include <string_view>

namespace io {

// An address is a run that starts with the scheme characters (letters,
// digits, "+-.", possibly none) before a "://"; a rest, the word around an
// "@" as above; a query, the run from its "?", "&" or "#" (or from its
// word's start, as above). A run ends before the first word end
// (plat::isWordEnd: a blank or a line end), quote ("'", "\"", "`") or
// angle bracket, less the punctuation at its end (".,;:!?)]}", which a
// sentence or a bracket around it puts there); a "<redacted>" in it is
// part of it. An apostrophe followed by an "@" before the run would end
// otherwise belongs to the user part (RFC 3986 lets it stand there
// unencoded), and the run goes on to that "@"; a quote around an address
// has none after it and ends it:
//   "url='https://u:it's@h/p' next" gives "url='https://<redacted>@h/p' next"
// Any other byte, a control byte too, is part of the run. Text between the
// runs, and before a query in its word, stays as it is:
//   "audit https://u:p\nw@h/p?t=T" gives "audit https://<redacted>\n<redacted>@h/p?t=<redacted>"
//   "GET /cb?t=T&s=S#f" gives "GET /cb?t=<redacted>&s=<redacted>"
// It reads the text once, in one pass whose output passes it again
// unchanged; its cost is linear in the text's length, and beside its
// output it makes no copy of the text.
std::string redactAddressesIn(std::string_view text);

// A value (a header's, a text in a request's or an answer's body) with
// every address in it written as io::redactUrl writes it. A value is a
// field of its own, not a sentence, so that more shapes are taken for an
// address than in a log line. The value is split into words at word ends
// (blanks and line ends), quotes and angle brackets ("<redacted>" is part
// of a word), but an apostrophe inside a word with an "@" after it, as
// above, is part of the word unless it follows "name=", where it opens a
// quoted value ("user='u:pw@h'" gives "user='<redacted>@h'"); punctuation
// at a word's end stays as it is, as above. A word is an address from its
// "scheme://" on (text before it stays: "url=https://..."), unless a "?",
// "#" or "@" comes first; and as a whole when it holds "@" or "?"
// ("u:pw@proxy:3128", "/cb?ticket=T", "cb?code=C"), begins with "//", or
// holds "#" and a "/" or "=" ("/cb#access_token=A"). Other words stay (a
// "#00ff00" or "#blue" is no address):
//   io::redactAddressesInValue("<https://h/a>; rel=next, //u:pw@h/b?t=T; rel=prev")
//     gives "<https://h/a>; rel=next, //<redacted>@h/b?t=<redacted>; rel=prev"
// Its output passes it again unchanged unless the value holds "redacted"
// of its own: a word that the rule shortens to "redacted" between "<" and
// ">" ("<redacted#f/>" gives "<redacted>") makes a new "<redacted>", which
// a second pass reads as part of the words beside it.
// What it cannot catch: an address split by a word end, quote or angle
// bracket, of which only the part in the word is seen ("https://h/p?t=T1
// 2&s=S" shows "2&s=S"); and a query's items without their "?", as a line
// end after it leaves them, which read as no address ("ticket=T&state=S").
std::string redactAddressesInValue(std::string_view value);

}  // namespace io
