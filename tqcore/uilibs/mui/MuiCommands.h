// The command table of the automation server (mui::MuiComms): one command
// line in, its answer out. Kept apart from the socket handling so that the
// table can be driven and fuzzed without a connection.
//
//   runMuiCommand("version") gives "1\n\n"; runMuiCommand("state 99.x")
//   gives "0\n\n" when no dialog 99 is open.
#pragma once

#include <string>

namespace mui {

class MuElement;

// Runs one command line (without its line feed) against the dialogs of the
// mui::Mui singleton and answers its payload followed by the empty line
// that ends every answer. Every failure answers "0\n\n"; nothing throws
// towards the caller except what an element's own code throws.
std::string runMuiCommand(const std::string& line);

// The element a target word names: the dialog part (a decimal number, or
// the id of the first registered dialog in number order that has it), then
// optionally "." and a dotted path below that dialog. Null when not found.
MuElement* findMuiTarget(const std::string& target);

// The line as the log shows it: the text typed by "settext" and
// "pressenter" is replaced by its length, so that no password reaches the
// log. "settext d.pw secret" gives "settext d.pw [6 bytes]".
std::string muiCommandLogText(const std::string& line);

// A number argument: an optional sign and decimal digits only, within 32
// bits.
bool parseMuiNumber(const std::string& text, int& value);

}  // namespace mui
