// The "io_" catalogue: every key in every language, with the directives of
// its English text.
#include "tqcore/base/io/IoTranslations.h"

#include <gtest/gtest.h>

#include <string>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"

namespace {

const char* const kKeys[] = {
    "io_dscp_param",          "io_error_eai_again",          "io_error_eai_nodata",
    "io_error_eai_noname",    "io_error_endpoint_badescape", "io_error_endpoint_badport",
    "io_error_endpoint_bracket", "io_error_endpoint_empty",  "io_error_endpoint_general",
    "io_error_ip_nethostunreach", "io_error_proxy_disconnected", "io_error_proxy_general",
    "io_error_tcp_conndropped", "io_error_tcp_connrefused",  "io_error_tcp_connreset",
    "io_error_tcp_timedout",  "io_param_blacklist_threshold", "io_param_blacklist_timeout",
    "io_proxy_connection_desc", "io_socks5_connection_type", "io_tcp_connection_type",
    "io_udp_connection_type",
};

// The format directives of a text, in order ("%1$S%2$S", "%S", "%%").
std::string directives(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    const char* start = p++;
    while (*p && !isalpha(static_cast<unsigned char>(*p)) && *p != '%') ++p;
    if (!*p) break;
    out.append(start, size_t(p - start + 1));
  }
  return out;
}

TEST(IoTranslations, EveryLanguageHasEveryKeyWithItsDirectives) {
  io::registerTranslations(0);
  std::string english[sizeof kKeys / sizeof *kKeys];
  {
    loc::LocaleSetter setter("en");
    EXPECT_STREQ("Invalid endpoint: unmatched \"[\" in host",
                 loc::tryTranslate("io_error_endpoint_bracket", 1));
    for (size_t i = 0; i < sizeof kKeys / sizeof *kKeys; ++i)
      english[i] = directives(loc::tryTranslate(kKeys[i], 1));
  }
  for (const char* lang : {"de", "es", "fr", "pt"}) {
    loc::LocaleSetter setter(lang);
    for (size_t i = 0; i < sizeof kKeys / sizeof *kKeys; ++i) {
      const char* text = loc::tryTranslate(kKeys[i], 1);
      ASSERT_NE(nullptr, text) << lang << " " << kKeys[i];
      EXPECT_STRNE(kKeys[i], text) << lang;
      EXPECT_EQ(english[i], directives(text)) << lang << " " << kKeys[i];
    }
  }
}

}  // namespace
