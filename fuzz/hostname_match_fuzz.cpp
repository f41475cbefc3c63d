// A host name against certificate names from a server: the input is split
// at NUL bytes into the host, then names of alternating type (DNS, IP); the
// last piece also serves as the common name. No crash, and the label rules
// hold: a match never crosses a differing number of labels, and a pattern
// without "*" matches only itself.
// fuzz-link: ssl
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/libs/ssl/SslVerifier.h"

namespace {

size_t labelCount(const std::string& s) {
  size_t n = 1;
  for (char c : s) n += c == '.';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size && pieces.size() < 16; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += char(data[i]);
  }
  const std::string& host = pieces[0];
  std::vector<ssl::SslCertificate::AltName> alts;
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string& pattern = pieces[i];
    alts.push_back({i % 2 ? ssl::SslCertificate::AltDns : ssl::SslCertificate::AltIp, pattern, ""});
    bool match = ssl::SslHostnameVerifier::matchName(host.c_str(), pattern.c_str());
    if (match) {
      FUZZ_CHECK(labelCount(host) == labelCount(pattern));
      if (pattern.find('*') == std::string::npos)
        FUZZ_CHECK(host == pattern);
    }
  }
  ssl::SslHostnameVerifier::matchHost(host.c_str(), alts, pieces.back().c_str());
  return 0;
}
