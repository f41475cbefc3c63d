// plat::XmlConfig: configuration parameters as a "config" XML document, one
// element per parameter named by its type, with its texts, flags, bounds,
// options and its value at every priority that holds one. The command-line
// help prints this form for "-help xml"; the reader builds parameters from
// such a document.
//
// In the plat namespace, kept in the xml library because reading needs the
// XML parser, which sits above the platform layer.
#pragma once

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class XmlConfig {
public:
  // Chooses which parameter elements the reader creates.
  class Filter {
  public:
    virtual ~Filter() {}
    // description is the plain description, or null when only locDesc is
    // given; typeName the element's name.
    virtual bool accept(const char* name, const char* description, const char* typeName,
                        bool advanced) = 0;
  };

  // Bit 0 of selection: include internal parameters (names beginning with "_").
  static const int SelectInternal = 1;

  // The document of every parameter of configuration and its children,
  // sorted by name without regard to case. With useLocDesc a parameter
  // that has a description key is written with locDesc="<key>", every other
  // one with description="<text>".
  static String toXml(const Configuration& configuration, int selection, bool useLocDesc);

  // Deletes configuration's owned parameters, then creates and owns one
  // parameter per element of the document (filter may be null) and sets
  // its values. Throws plat::Exception "XML error <line>:<column> <text>"
  // for a document the parser does not read cleanly or without "config",
  // "Incompatible XML config" for an element it cannot use; parameters made
  // before the failing element stay.
  static void fromXml(Configuration& configuration, const char* text, Filter* filter);
};

}  // namespace plat
