/*
 * Fills and empties the event objects that report how a web request ended. Each Create takes an
 * object from the reference pool and sets every field through the shared Fill, the failure event
 * adding its message. Clear undoes this, so that a reused object starts without the data of an
 * earlier request.
 */
#include "framework/web/web_request_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

void WebRequestOutcome::Fill(std::int32_t serialId, std::string uri, std::any userData, long status,
                             std::string body) {
  serialId_ = serialId;
  uri_ = std::move(uri);
  userData_ = std::move(userData);
  status_ = status;
  body_ = std::move(body);
}

// Besides restoring the initial values, the reset destroys the stored copy of the caller's user
// data, so an idle object does not keep it alive.
void WebRequestOutcome::ClearOutcome() noexcept {
  serialId_ = 0;
  uri_.clear();
  userData_.reset();
  status_ = 0;
  body_.clear();
}

WebRequestSuccessEventArgs* WebRequestSuccessEventArgs::Create(std::int32_t serialId,
                                                               std::string uri, std::any userData,
                                                               long status, std::string body) {
  auto* e = ReferencePool::Acquire<WebRequestSuccessEventArgs>();
  e->Fill(serialId, std::move(uri), std::move(userData), status, std::move(body));
  return e;
}

WebRequestFailureEventArgs* WebRequestFailureEventArgs::Create(std::int32_t serialId,
                                                               std::string uri, std::any userData,
                                                               long status, std::string body,
                                                               std::string errorMessage) {
  auto* e = ReferencePool::Acquire<WebRequestFailureEventArgs>();
  e->Fill(serialId, std::move(uri), std::move(userData), status, std::move(body));
  e->errorMessage_ = std::move(errorMessage);
  return e;
}

// Must cover the message as well as the shared part; a field added to this class needs its own
// line here.
void WebRequestFailureEventArgs::Clear() {
  ClearOutcome();
  errorMessage_.clear();
}

}  // namespace ruvo::framework
