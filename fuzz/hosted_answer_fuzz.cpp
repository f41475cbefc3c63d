// Answers of the hosted service as the request dump formats them: JSON
// bodies (error documents among them) and BED bodies, chosen by the content
// type in the first byte, with secret members redacted; and the error made
// from a refused status in the next two bytes. Formatting never throws; a
// formatted JSON body parses again and shows every secret member as
// "<redacted>" (a name of the one credential list, io::isSecretName, at
// any depth) and every text as the value rule leaves it (no address in it
// is left to redact); a status code is a name of at most 31 characters.
// fuzz-link: hosted ssl http
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "libs/hosted/HostedException.h"
#include "libs/hosted/HostedRequest.h"
#include "tqcore/base/http/HttpError.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace {

// Every member of a secret name holds "<redacted>", at any depth, and
// every text is the value rule's own result (checked when the body held no
// "redacted" of its own, which the rule may join into a new "<redacted>").
bool redacted(const plat::JsonPtr& value, bool checkTexts) {
  if (plat::JsonObject* object = dynamic_cast<plat::JsonObject*>(value.get())) {
    for (const plat::JsonObject::Property& p : object->properties) {
      if (hosted::isSecretMember(p.name.str(), true)) {
        plat::JsonString* s = dynamic_cast<plat::JsonString*>(p.value.get());
        if (!s || strcmp(s->str(), io::RedactedMarker) != 0) return false;
      } else if (!redacted(p.value, checkTexts)) {
        return false;
      }
    }
  } else if (plat::JsonArray* array = dynamic_cast<plat::JsonArray*>(value.get())) {
    for (const plat::JsonPtr& element : array->elements)
      if (!redacted(element, checkTexts)) return false;
  } else if (plat::JsonString* text = dynamic_cast<plat::JsonString*>(value.get())) {
    if (checkTexts && io::redactAddressesInValue(text->str()) != text->str()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 1 << 16) return 0;
  static const char* const types[] = {nullptr, "application/json",
                                      "application/json; charset=utf-8",
                                      "application/vnd.tessaly.bed", "text/plain"};
  const char* type = types[data[0] % 5];
  int status = int16_t(data[1] << 8 | data[2]);
  plat::MBuf<unsigned char> body(data + 3, int(size - 3));

  static hosted::JsonFormatCallback json;
  plat::String text = json.format(type, body);
  bool jsonType = !type || strstr(type, "json");
  if (jsonType && strncmp(text.str(), "<not JSON-encoded data: ", 24) != 0) {
    plat::JsonReader reader(text.str(), int(text.length()));
    plat::JsonPtr again = plat::JsonValue::parse(reader, nullptr);
    std::string raw(reinterpret_cast<const char*>(data + 3), size - 3);
    FUZZ_CHECK(redacted(again, raw.find("redacted") == std::string::npos));
  }
  plat::String bed = hosted::BedFormatCallback::instance().format(type, body);
  FUZZ_CHECK(!bed.isNull());

  hosted::HostedException e(hosted::HostedException::Application, http::HttpError(status), nullptr);
  FUZZ_CHECK(strlen(e.code()) <= 31 && strlen(e.code()) > 0);
  FUZZ_CHECK(strncmp(e.str(), "Hosted Application error: ", 26) == 0);
  return 0;
}
