#include "tqcore/base/tqutil/Usage.h"

#include <cstdio>
#include <cstdlib>

#include "tqcore/base/3rdparty/xml/XmlConfig.h"

namespace tqutil {

plat::String productVersion;
plat::String productVersionNumber;
plat::DString productLine;
plat::DString productInfo;
plat::DString productOsLine;
plat::DString productBanner;

void printUsageAndExit(int mode, plat::Configuration& configuration) {
  if (mode == 2) {
    printConfigXml(configuration);
  } else {
    printf("%s\n\n", productBanner.str());
    plat::Configuration::printUsage(configuration, mode == 1, true);
  }
  fflush(stdout);
  exit(1);
}

void printConfigXml(plat::Configuration& configuration) {
  plat::String xml = plat::XmlConfig::toXml(configuration, 0, false);
  fputs(xml.str(), stdout);
}

}  // namespace tqutil
