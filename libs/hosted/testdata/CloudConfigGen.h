// Makes "CloudConfig.pkg" packages for tests and fuzz seeds from the
// project's own BED writer and package writer: the vendor certificates, the
// initial bootstrap configuration and optional client certificate and key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/hosted/BedValue.h"
#include "libs/hosted/BedWriter.h"
#include "libs/hosted/Package.h"
#include "tqcore/base/rdr/MemOutStream.h"

namespace hosted {
namespace test {

// The fields of the bootstrap document that makeBootstrapBed encodes; the defaults already make a
// complete document with loopback URIs, so a test sets only what it checks.
struct BootstrapContents {
  // Name/value pairs, each written in order as a map of "any/name" and "any/value";
  // makeSignedBootstrap appends "certificates" and "algorithm" here.
  std::vector<std::pair<std::string, std::string>> parameters;
  int64_t validFrom = 130000000000000000LL;  // 2012-12-13
  std::vector<std::string> bootstrapUris{"https://127.0.0.1:9/btp"};
  int64_t configCount = 3;
  std::string discoveryUri = "https://127.0.0.1:9/discovery";
  int64_t maxAgeSecs = 86400;
  int64_t maxBackoffSecs = 600;
  std::vector<uint8_t> signature;  // empty: unsigned
};

// Builds the map of every field and nests it under "any/signed-data" in a top map. The signature
// goes beside that map, in the top map, so it never enters the signed bytes: encoding with and
// without a signature yields the same "any/signed-data" value, which makeSignedBootstrap relies
// on.
inline plat::MBuf<unsigned char> makeBootstrapBed(const BootstrapContents& contents) {
  auto data = std::make_shared<BedMap>();
  auto params = std::make_shared<BedSeq>();
  // Parameters keep their order, and duplicate names are each written.
  for (const auto& p : contents.parameters) {
    auto entry = std::make_shared<BedMap>();
    entry->set("any/name", std::make_shared<BedString>(p.first.c_str()));
    entry->set("any/value", std::make_shared<BedString>(p.second.c_str()));
    params->append(entry);
  }
  data->set("any/parameters", params);
  data->set("any/valid-from", std::make_shared<BedTime>(contents.validFrom));
  auto uris = std::make_shared<BedSeq>();
  for (const std::string& u : contents.bootstrapUris) uris->append(std::make_shared<BedString>(u.c_str()));
  data->set("btp/bootstrap-uris", uris);
  data->set("btp/config-count", std::make_shared<BedInt>(contents.configCount));
  data->set("btp/initial-discovery-uri", std::make_shared<BedString>(contents.discoveryUri.c_str()));
  data->set("btp/max-age-secs", std::make_shared<BedInt>(contents.maxAgeSecs));
  data->set("btp/max-backoff-secs", std::make_shared<BedInt>(contents.maxBackoffSecs));
  BedMap top;
  top.set("any/signed-data", data);
  if (!contents.signature.empty())
    top.set("any/signed-data-signature",
            std::make_shared<BedOpaque>(contents.signature.data(), int(contents.signature.size())));
  return encodeBed(top);
}

// Encodes a "certificates" sequence with one "ploxa/PEM-certificate" map per PEM text, in the
// order given; an empty vector gives an empty sequence.
inline plat::MBuf<unsigned char> makeCertificatesBed(const std::vector<std::string>& pems) {
  auto list = std::make_shared<BedSeq>();
  for (const std::string& pem : pems) {
    auto entry = std::make_shared<BedMap>();
    entry->set("ploxa/PEM-certificate", std::make_shared<BedString>(pem.c_str()));
    list->append(entry);
  }
  BedMap root;
  root.set("certificates", list);
  return encodeBed(root);
}

// What makeCloudConfigPkg packs; the certificate texts become the vendor certificates section.
struct CloudConfigContents {
  std::vector<std::string> certificates;  // PEM texts
  BootstrapContents bootstrap;
  std::string clientCertificate;  // empty: no section
  std::string clientKey;          // empty: no section
};

// Always writes the two vendor sections, certificates first and bootstrap configuration second. It
// adds each client section only when its text is non-empty, then serialises the writer into a
// memory stream whose bytes become the returned buffer.
inline plat::MBuf<unsigned char> makeCloudConfigPkg(const CloudConfigContents& contents) {
  PackageWriter writer;
  writer.addSection("vendorCfg.Certificates", makeCertificatesBed(contents.certificates));
  writer.addSection("vendorCfg.BootstrapConfig", makeBootstrapBed(contents.bootstrap));
  // The client certificate and key go in as raw bytes, not BED-encoded.
  if (!contents.clientCertificate.empty())
    writer.addSection("client.certificate", contents.clientCertificate.data(),
                      int(contents.clientCertificate.size()));
  if (!contents.clientKey.empty())
    writer.addSection("client.key", contents.clientKey.data(), int(contents.clientKey.size()));
  rdr::MemOutStream out;
  writer.write(out);
  plat::MBuf<unsigned char> bytes;
  out.releaseInto(bytes);
  return bytes;
}

}  // namespace test
}  // namespace hosted
