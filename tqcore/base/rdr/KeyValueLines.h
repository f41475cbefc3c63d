// Key=value line files: one entry a line, "key=value" or a bare "key", with
// line feeds, carriage returns and backslashes in values escaped as "\n",
// "\r" and "\\". Settings files and settings carried in messages use them.
#pragma once

#include <map>
#include <string>

#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/ParameterAlias.h"
#include "tqcore/base/plat/String.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace plat {

class Configuration;

// Entries by name, compared without regard to case; a null value is an entry
// without "=".
typedef ParameterAlias::ValueMap KeyValueMap;
// Keys that are handled rather than stored (a configuration's alias table),
// looked up without regard to case.
typedef std::map<std::string, ParameterAlias*, ParamNameLess> KeyValueHandlers;

// Reads one line (carriage returns dropped, invalid UTF-8 repaired), trims
// white space at both ends, undoes the escapes (a backslash before any other
// character stays with it) and cuts it at the first '='. line receives the
// key; returns the value inside line's buffer, or null when there is no '='.
// Throws what the stream throws: rdr::EndOfStream when no line is left,
// rdr::StringTooLongException for a line over 262144 bytes.
const char* readKeyValueLine(rdr::InStream& stream, String& line);

// Reads lines until the stream ends (rdr::EndOfStream or rdr::EndOfMsg end
// the loop quietly) and sets each key in configuration at priority.
void readConfigLines(rdr::InStream& stream, Configuration& configuration, int priority);

// Reads lines until the stream ends: a key with a handler is expanded by it
// into map; any other key's entry becomes a copy of its value when it
// differs (null and "" differ).
void readKeyValueLines(rdr::InStream& stream, KeyValueMap& map,
                       const KeyValueHandlers* handlers = nullptr);

// Writes "key=value\n" with key and value escaped, or "key\n" for a null
// value. A key holding '=' cannot be read back and throws plat::Exception
// "Key=value lines: key holds '='".
void writeKeyValueLine(rdr::OutStream& stream, const char* key, const char* value);
// writeKeyValueLine for every entry, in the map's order; nothing is written
// when a key holds '='.
void writeKeyValueLines(rdr::OutStream& stream, const KeyValueMap& map);

// A copy of text with line feeds, carriage returns and backslashes escaped:
// "a\nb\\" becomes "a\\nb\\\\". Null gives null.
String escapeLineBreaks(const char* text);

// For every parameter of configuration's tree whose text value differs from
// the same-named parameter of reference (a parameter reference lacks is
// skipped), enters name and value into map when the entry differs. Returns
// how many entries changed.
int collectChangedValues(const Configuration& configuration, const Configuration& reference,
                         KeyValueMap& map);

}  // namespace plat
