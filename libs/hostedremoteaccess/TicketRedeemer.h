// Exchanges the sign-in ticket of one component for its token at the
// authentication service: "POST /authentication/1.1/tickets/redeem" with
// {"ticket": "<ticket>"} as a caps request (so with its node search,
// retries and redirects); only a 200 answer holding a JSON object succeeds.
// The setup application's packages use one redeemer each.
#pragma once

#include <memory>

#include "libs/hostedremoteaccess/CapsRequest.h"
#include "tqcore/base/rdr/JsonValue.h"

namespace hostedremoteaccess {

class CapsClient;

class TicketRedeemer : public CapsRequestCallback {
public:
  class Callback {
  public:
    // The service's answer ({"type": ..., "value": ...}), valid during the call.
    virtual void ticketRedeemed(plat::JsonObject& answer) = 0;
    // Every failure, in practice a hosted::HostedException: those of the
    // caps request, a status other than 200, and an answer that is not a
    // JSON object (code "JSON").
    virtual void ticketRedeemFailed(const plat::Exception& error) = 0;
    virtual ~Callback() {}
  };

  static const char* const Path;

  // Neither pointer is owned.
  TicketRedeemer(CapsClient* capsClient, Callback* callback);
  // Cancels a redemption in flight; no callback follows.
  ~TicketRedeemer() override;
  TicketRedeemer(const TicketRedeemer&) = delete;
  TicketRedeemer& operator=(const TicketRedeemer&) = delete;

  // Starts redeeming ticket; a redemption still in flight is dropped without
  // a callback. Exactly one callback follows, from the event loop.
  void redeem(const char* ticket);

  void requestDone(CapsRequest* request, const plat::MBuf<unsigned char>& body,
                   const char* contentType) override;
  void requestFailed(CapsRequest* request, const hosted::HostedException& error) override;
  // Only 200 is an answer.
  bool acceptStatus(CapsRequest*, int status) override { return status == 200; }

private:
  Callback* callback_;
  CapsClient* capsClient_;
  std::unique_ptr<CapsRequest> request_;
};

// The request body for ticket: the JSON text of {"ticket": ticket}, in a
// buffer that is wiped when freed.
plat::MBuf<unsigned char> ticketRedeemBody(const char* ticket);
// The answer as a JSON object; a content type other than JSON's, a body
// that is not JSON or a root that is not an object throws
// plat::JsonException.
plat::JsonPtr parseTicketRedeemAnswer(const plat::MBuf<unsigned char>& body,
                                      const char* contentType);

}  // namespace hostedremoteaccess
