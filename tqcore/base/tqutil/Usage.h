// The product banner texts and the command-line help that
// plat::Configuration::parseCommandLine calls for "-help", "--help", "-h"
// or "/?" (followed by "all" for the full listing or "xml" for the
// configuration as a "config" XML document). main sets the version texts;
// product initialisation builds the others and rebuilds them when the
// language changes.
#pragma once

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

namespace tqutil {

// The display version, e.g. "2.2.1 (r51360)".
extern plat::String productVersion;
// The dotted version, e.g. "2.2.1.51360".
extern plat::String productVersionNumber;
// "%s %s %s (%s)": the product line of the banner.
extern plat::DString productLine;
extern plat::DString productInfo;
// "OS: %s, %s".
extern plat::DString productOsLine;
// The whole banner (eight lines wrapped at 79 columns), also the log-file
// banner.
extern plat::DString productBanner;

// The help callback. Mode 0: the banner, an empty line and the usage
// listing; mode 1 the same with every parameter; mode 2 only the
// configuration as XML. All on standard output; then the process exits
// with status 1.
[[noreturn]] void printUsageAndExit(int mode, plat::Configuration& configuration);

// Writes plat::XmlConfig::toXml of configuration to standard output.
void printConfigXml(plat::Configuration& configuration);

}  // namespace tqutil
