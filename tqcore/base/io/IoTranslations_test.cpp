// The "io_" catalogue: every key in every language, each text its own
// (tests/Catalogues_test.cpp checks the directives of every catalogue).
#include "tqcore/base/io/IoTranslations.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(IoTranslations, EveryLanguageHasEveryKey) {
  // The rows are read as they are, without using the keys: the program uses
  // some of them formatted, which a raw use would contradict.
  io::registerTranslations(0);
  loc::Localize* localize = loc::Localize::instance();
  EXPECT_STREQ("Invalid endpoint: unmatched \"[\" in host",
               localize->findRow("en", "io_error_endpoint_bracket"));
  for (const char* key : kKeys) {
    const char* english = localize->findRow("en", key);
    ASSERT_NE(nullptr, english) << key;
    for (const char* lang : {"de", "es", "fr", "pt"}) {
      const char* text = localize->findRow(lang, key);
      ASSERT_NE(nullptr, text) << lang << " " << key;
      EXPECT_STRNE(key, text) << lang;
    }
  }
}

}  // namespace
