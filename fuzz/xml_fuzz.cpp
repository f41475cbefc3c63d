// The XML parser: no crash on any text, in either white-space mode; every
// contents item of the tree can be walked; encoded text decodes back.
// fuzz-link: xml
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/3rdparty/xml/Parser.h"
#include "tqcore/base/plat/Utf8.h"

namespace {

// Visits every item of the tree, iteratively (trees may be deep).
void walk(const xml::Node& top) {
  std::vector<xml::Node> pending{top};
  while (!pending.empty()) {
    xml::Node n = pending.back();
    pending.pop_back();
    for (int i = 0; i < n.nElement(); i++) {
      xml::Contents item = n.enumContents(i);
      FUZZ_CHECK(item.kind != xml::KindNone);
      if (item.kind == xml::KindElement) pending.push_back(item.child);
      if (item.kind == xml::KindText) FUZZ_CHECK(item.value != nullptr);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (bool keepSpace : {false, true}) {
    xml::Node::setGlobalOptions(xml::EncodingUtf8, true, !keepSpace, true);
    xml::Results results;
    xml::Node top = xml::Node::parseString(text.c_str(), keepSpace ? "body" : nullptr, &results);
    FUZZ_CHECK(top.isEmpty() == (results.code > xml::WarningNoXmlTag));
    walk(top);
  }
  xml::Node::setGlobalOptions();

  xml::EntityEncoder encoder;
  const char* encoded = encoder.encode(text.c_str());
  int code = -1;
  plat::String decoded = plat::String::adopt(xml::decodeEntities(encoded, int(strlen(encoded)), &code));
  FUZZ_CHECK(code == xml::ErrorNone);
  plat::String valid = plat::makeValidUtf8(text.c_str());
  FUZZ_CHECK(strcmp(decoded.str(), valid.str()) == 0);
  return 0;
}
