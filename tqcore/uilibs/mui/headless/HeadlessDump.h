// The state dump of the headless back-end: the text of every registered
// dialog in number order, one line per element, for tests to compare with a
// golden text and for programs to log on exit. It is deterministic.
//
//   #0
//   dialog - pos 0,0 size 400,300 shown 1 enabled 1
//     container buttons pos 16,240 size 368,48 shown 1 enabled 1
//       button buttons.ok pos 0,0 size 136,48 shown 1 enabled 1 OK
//
// Each dialog starts with "#<number>"; each element line is indented by two
// spaces per depth and holds the type name, the dotted path ("-" for an
// element without id and for the dialog itself), position, size, whether it is shown and enabled
// (neither disabled nor locked), and the value its type's hook gives, with
// line breaks escaped; a secret element (mui::MuCommonHeadless::setSecret)
// shows "<hidden>" instead.
#pragma once

#include <string>

namespace mui {

class MuElement;

// The value text of one element for the dump; empty for none.
typedef std::string (*HeadlessValueFn)(const MuElement& element);

// Installs the value hook of the elements whose getTypeName is typeName
// (replacing an earlier one; null removes it). Creators' install functions
// call it.
void setHeadlessDumpValue(const char* typeName, HeadlessValueFn value);

// The dump of every dialog registered with mui::Mui; empty without one.
std::string headlessDump();
// The lines of one tree, root at depth 0.
std::string headlessDumpTree(const MuElement& root);

}  // namespace mui
