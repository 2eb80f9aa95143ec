#pragma once
// The two outcomes of a web request, raised through the event pool on the main thread. Each
// carries the request's serial id and the user data its caller gave, so a handler picks out the
// answers to its own requests and ignores the others.
#include <any>
#include <cstdint>
#include <string>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"

namespace ruvo::framework {

/// What every web request event tells: the request and the server's status and body.
class WebRequestOutcome {
 public:
  /// The serial id AddWebRequest returned.
  std::int32_t SerialId() const noexcept { return serialId_; }
  /// The address requested.
  const std::string& WebRequestUri() const noexcept { return uri_; }
  /// What the caller gave with the request.
  const std::any& UserData() const noexcept { return userData_; }
  /// The HTTP status; 0 when no response arrived.
  long Status() const noexcept { return status_; }
  /// The response body (as much as arrived; empty when none did).
  const std::string& GetWebResponseBytes() const noexcept { return body_; }

 protected:
  void Fill(std::int32_t serialId, std::string uri, std::any userData, long status,
            std::string body);
  void ClearOutcome() noexcept;

 private:
  std::int32_t serialId_ = 0;
  std::string uri_;
  std::any userData_;
  long status_ = 0;
  std::string body_;
};

/// The request got a response with a 2xx status.
class WebRequestSuccessEventArgs final : public GameEventArgsOf<WebRequestSuccessEventArgs>,
                                         public WebRequestOutcome,
                                         public Trackable {
 public:
  static WebRequestSuccessEventArgs* Create(std::int32_t serialId, std::string uri,
                                            std::any userData, long status, std::string body);
  void Clear() override { ClearOutcome(); }
};

/// The request failed: no response, a status outside 2xx, a timeout or an oversized response.
class WebRequestFailureEventArgs final : public GameEventArgsOf<WebRequestFailureEventArgs>,
                                         public WebRequestOutcome,
                                         public Trackable {
 public:
  static WebRequestFailureEventArgs* Create(std::int32_t serialId, std::string uri,
                                            std::any userData, long status, std::string body,
                                            std::string errorMessage);
  /// Why the request failed, in words; never contains the address.
  const std::string& ErrorMessage() const noexcept { return errorMessage_; }
  void Clear() override;

 private:
  std::string errorMessage_;
};

}  // namespace ruvo::framework
