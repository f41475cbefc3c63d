// Translation files: the subset of the gettext ".po" format that adds rows
// to loc::Localize ("strings.<locale>.po" among the application's resources
// and in the translation directories). A bad entry costs only that entry.
#pragma once

#include <string>

namespace rdr {
class InStream;
}

namespace loc {

class Localize;

// Reads entries from stream and adds them to localize under locale; name
// names the source in messages. Each bad line is logged as
// "<name>:<line> <message>"; the entry it belongs to is dropped and lines up
// to the next empty one are skipped. Returns the number of rows added.
// Throws what the stream throws (a line over 262144 bytes, a read error).
int parsePoStream(rdr::InStream& stream, const char* name, const char* locale, Localize& localize);

// Loads the resource "strings.<locale>.po", read through the resource
// cache; an absent resource loads nothing silently. True when rows were
// added.
bool loadPoResource(const std::string& locale, Localize& localize);

// Loads "<dir>/strings.<locale>.po" when locale is letters and "_" only and
// the file exists. True when rows were added.
bool loadPoDirectory(const std::string& dir, const std::string& locale, Localize& localize);

}  // namespace loc
