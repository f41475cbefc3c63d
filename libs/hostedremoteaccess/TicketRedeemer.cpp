/*
 * Redeems an authentication ticket through a POST to the hosted service. The ticket is sent as a
 * JSON body marked as a credential. The reply is parsed into a JSON object and handed to the
 * callback. TicketRedeemer holds the one request in flight and releases it when the request
 * reports done or failed. Any parse error is reported to the callback as a JSON application error.
 */
#include "libs/hostedremoteaccess/TicketRedeemer.h"

#include <string>

#include "libs/hosted/HostedException.h"
#include "tqcore/base/plat/StrUtil.h"

namespace hostedremoteaccess {

const char* const TicketRedeemer::Path = "/authentication/1.1/tickets/redeem";

// Builds {"ticket": ...}. The intermediate text is zeroed once it has been copied into the secure
// buffer.
plat::MBuf<unsigned char> ticketRedeemBody(const char* ticket) {
  plat::JsonObject object;
  object.set("ticket", new plat::JsonString(ticket));
  plat::String text = object.toString();
  plat::MBuf<unsigned char> body(true);
  body.assign(reinterpret_cast<const unsigned char*>(text.str()), int(text.length()));
  plat::secureZero(text.get(), text.length());
  return body;
}

plat::JsonPtr parseTicketRedeemAnswer(const plat::MBuf<unsigned char>& body,
                                      const char* contentType) {
  plat::JsonReader reader(body.data(), body.length());
  plat::JsonPtr answer = plat::JsonValue::parse(reader, contentType);
  // Calling asObject makes a reply that is not a JSON object throw here, rather than in the
  // caller.
  answer->asObject();
  return answer;
}

TicketRedeemer::TicketRedeemer(CapsClient* capsClient, Callback* callback)
    : callback_(callback), capsClient_(capsClient) {}

TicketRedeemer::~TicketRedeemer() {}

void TicketRedeemer::redeem(const char* ticket) {
  std::unique_ptr<CapsRequest> request(new CapsRequest(capsClient_, CapsClient::Auth, Path, this,
                                                       "POST", ticketRedeemBody(ticket)));
  // Marks the body as a credential before start, so it is already set when the request runs.
  request->setBodyIsCredential();
  // The request is stored before start, so requestDone and requestFailed can release it even if
  // they are called during start.
  request_ = std::move(request);
  request_->start();
}

void TicketRedeemer::requestDone(CapsRequest*, const plat::MBuf<unsigned char>& body,
                                 const char* contentType) {
  // Ownership moves to a local, so request_ is empty while callbacks run and the request is
  // destroyed only when this method returns.
  std::unique_ptr<CapsRequest> finished(std::move(request_));
  plat::JsonPtr answer;
  try {
    answer = parseTicketRedeemAnswer(body, contentType);
  } catch (const plat::Exception& e) {
    std::string detail = std::string("Invalid JSON: ") + e.str();
    callback_->ticketRedeemFailed(
        hosted::HostedException(hosted::HostedException::Application, "JSON", detail.c_str()));
    return;
  }
  // Parsing has already shown the reply is an object.
  callback_->ticketRedeemed(*answer->asObject());
}

void TicketRedeemer::requestFailed(CapsRequest*, const hosted::HostedException& error) {
  // The error may live in the request: copy it before the request goes.
  hosted::HostedException failure(error);
  // request_ is released before the callback, so the callback can start another redemption.
  request_.reset();
  callback_->ticketRedeemFailed(failure);
}

}  // namespace hostedremoteaccess
