// The services of the HTTP client and the hosted-service client that the
// setup application's packages, pages and helper build on, named with the
// signatures they are used with. The checks are made by the compiler: a
// service that goes missing or changes its form breaks this build.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "libs/hosted/BedValue.h"
#include "libs/hosted/HostedClient.h"
#include "libs/hosted/HostedConfig.h"
#include "libs/hosted/VendorConfig.h"
#include "libs/hostedremoteaccess/CapsClient.h"
#include "libs/hostedremoteaccess/CloudCredentials.h"
#include "libs/hostedremoteaccess/LoadCloudConfig.h"
#include "libs/hostedremoteaccess/TicketRedeemer.h"
#include "tqcore/base/http/HttpClient.h"
#include "tqcore/base/http/ProductUri.h"
#include "tqcore/base/http/UriBuilder.h"
#include "tqcore/base/http/native/NativeHttpClient.h"
#include "tqcore/base/os/PersistentStore.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/LinkedPtr.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/String.h"

namespace {

using std::declval;
using std::is_base_of;
using std::is_constructible;
using std::is_same;

// The handle type that the hosted client and the caps client are built from; each check below
// names its use in its message, which is what a failing build prints.
typedef plat::LinkedPtr<hosted::HostedConfig> ConfigHandle;

// Hosted client and configuration, held through shared handles.
static_assert(is_constructible<hosted::HostedClient, const ConfigHandle&, std::nullptr_t>::value,
              "hosted::HostedClient (configuration handle, format callback)");
// decltype and declval are unevaluated, so none of these checks builds a client, opens a store or
// sends a request; here the call must yield a reference to the native client, not a copy or a
// pointer.
static_assert(is_same<decltype(declval<hosted::HostedClient&>().httpClient()),
                      http::NativeHttpClient&>::value,
              "hosted::HostedClient::httpClient");
// decltype of a name declared as a variable gives its declared type, so this holds only when
// portalUri is a plat::String variable and not a function.
static_assert(is_same<decltype(hosted::portalUri), plat::String>::value, "hosted::portalUri");

// Caps client, configuration loading, credentials and ticket redemption.
static_assert(is_constructible<hostedremoteaccess::CapsClient, const ConfigHandle&,
                               hosted::HostedClient*>::value,
              "hostedremoteaccess::CapsClient (configuration handle, hosted client)");
// nullptr must convert to the store parameter, and the result must be an owning std::unique_ptr.
static_assert(is_same<decltype(hostedremoteaccess::loadCloudConfig(declval<plat::LogSrc&>(), nullptr)),
                      std::unique_ptr<hosted::HostedConfig>>::value,
              "hostedremoteaccess::loadCloudConfig (log source, store)");
// Any product name string is accepted and the store comes back by reference; the next check lets
// it be passed where an os::PersistentStore is expected.
static_assert(is_same<decltype(hostedremoteaccess::productStore("zivuzuderiz")),
                      os::PersistentStoreFile&>::value,
              "hostedremoteaccess::productStore (product)");
static_assert(is_base_of<os::PersistentStore, os::PersistentStoreFile>::value, "a product store");
static_assert(is_constructible<hostedremoteaccess::CredentialsStore, os::PersistentStore*, bool>::value,
              "hostedremoteaccess::CredentialsStore (store)");
static_assert(is_same<decltype(declval<hostedremoteaccess::CredentialsStore&>().read()),
                      hosted::BedPtr>::value,
              "CredentialsStore::read: the BED value, null without a file");
// read is called through the type, so it must be static, and it yields the credentials by value
// from a BED value reference.
static_assert(is_same<decltype(hostedremoteaccess::SCredentialsData::read(declval<hosted::BedValue&>())),
                      hostedremoteaccess::SCredentialsData>::value,
              "SCredentialsData::read");
// Naming a non-static member through its class in decltype gives its declared type, so the field
// must be exactly std::set<std::string>, not a vector or an unordered set.
static_assert(is_same<decltype(hostedremoteaccess::SCredentialsData::Team::capsFeatures),
                      std::set<std::string>>::value,
              "the team's caps features, an ordered set of strings");

// final and override make the compiler reject these declarations if the callback's virtuals change
// name or signature; nothing here makes an object of this type.
struct Redeemed final : hostedremoteaccess::TicketRedeemer::Callback {
  void ticketRedeemed(plat::JsonObject& answer) override;
  void ticketRedeemFailed(const plat::Exception& error) override;
};
// False only when every pure virtual of the callback has an override here, so a new pure virtual
// breaks the build.
static_assert(!std::is_abstract<Redeemed>::value, "TicketRedeemer::Callback");
static_assert(is_constructible<hostedremoteaccess::TicketRedeemer, hostedremoteaccess::CapsClient*,
                               hostedremoteaccess::TicketRedeemer::Callback*>::value,
              "hostedremoteaccess::TicketRedeemer (caps client, callback)");
static_assert(is_same<decltype(declval<hostedremoteaccess::TicketRedeemer&>().redeem("t")), void>::value,
              "TicketRedeemer::redeem (ticket)");

// The HTTP client.
struct Outcome final : http::HttpCallback {
  bool acceptStatus(http::HttpRequest* request, int status) override;
  void requestDone(http::HttpRequest* request) override;
  void requestFailed(http::HttpRequest* request, const plat::Exception& error) override;
};
// The same check for the HTTP callback: the three overrides above must cover every pure virtual it
// has.
static_assert(!std::is_abstract<Outcome>::value, "http::HttpCallback");
static_assert(is_same<decltype(declval<http::HttpClient&>().createRequest("GET", "https://h/x")),
                      http::HttpRequest*>::value,
              "http::HttpClient::createRequest (method, URI)");
static_assert(is_same<decltype(declval<http::HttpRequest&>().setTimeout(-1)), void>::value,
              "HttpRequest::setTimeout (ms, negative = none)");
static_assert(is_same<decltype(declval<http::HttpRequest&>().setMaxBodySize(1073741824)), void>::value,
              "HttpRequest::setMaxBodySize (bytes)");
static_assert(is_same<decltype(declval<http::HttpRequest&>().start(declval<Outcome*>())), void>::value,
              "HttpRequest::start (callback)");
// Received bytes come back as an int, and the total through the int pointer.
static_assert(is_same<decltype(declval<http::HttpRequest&>().getProgress(declval<int*>())), int>::value,
              "HttpRequest::getProgress: received, and the total (negative when unknown)");
static_assert(is_same<decltype(declval<http::HttpRequest&>().getResponseBody()), http::SharedBody>::value,
              "HttpRequest::getResponseBody: the body in memory");
// Ties SharedBody to one exact type, so a change of its buffer or handle type breaks the build.
static_assert(is_same<http::SharedBody, plat::LinkedPtr<plat::MBuf<unsigned char>>>::value,
              "the body as an in-memory byte buffer");
static_assert(is_base_of<http::HttpClient, http::NativeHttpClient>::value &&
                  is_constructible<http::NativeHttpClient, http::NativeHttpSslFactory*>::value,
              "http::NativeHttpClient (TLS factory, owned)");
static_assert(is_same<decltype(http::productUri("/x")), plat::DString>::value, "http::productUri (path)");
static_assert(is_base_of<http::UriParamAdder, http::UriBuilder>::value &&
                  is_same<decltype(declval<http::UriBuilder&>().addParam("n", "v")), void>::value,
              "http::UriBuilder and UriParamAdder::addParam (name, value)");

// Runs nothing: the static_asserts above decide at compile time, and this test only gives the
// binary a passing case to report.
TEST(HttpServices, EveryServiceTheSetupUsesIsThere) {
  SUCCEED() << "checked at compile time";
}

}  // namespace
