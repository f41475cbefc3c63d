// XML configuration documents: no crash, failures only as plat::Exception,
// and what was read is written as a document that reads back cleanly.
// fuzz-link: xml
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/3rdparty/xml/XmlConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::Configuration cfg("Fuzz");
  cfg.setChangeLogging(false);
  try {
    plat::XmlConfig::fromXml(cfg, text.c_str(), nullptr);
  } catch (plat::Exception&) {
  }
  plat::String written = plat::XmlConfig::toXml(cfg, plat::XmlConfig::SelectInternal, true);
  plat::Configuration again("Again");
  again.setChangeLogging(false);
  bool ok = true;
  try {
    plat::XmlConfig::fromXml(again, written.str(), nullptr);
  } catch (plat::Exception&) {
    ok = false;
  }
  FUZZ_CHECK(ok);
  return 0;
}
