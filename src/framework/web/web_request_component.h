#pragma once
// The web request service (the registry's Game.WebRequest): asynchronous HTTP GET and POST.
//
// AddWebRequest checks the address (http and https only; anything else is an ArgumentError),
// hands the exchange to the service's own small pool of threads and returns the request's
// serial id. The answer comes back through the main-thread queue and is raised through the
// event pool as a WebRequestSuccessEventArgs (2xx) or WebRequestFailureEventArgs (anything
// else, timeouts, oversized responses, a refused request), with the serial id and the caller's
// user data. Requests are network work: fixed-step frames never wait for them, so the answer
// arrives in whatever frame it arrives. The user data stays on the main thread; workers see
// only the address and body. Nothing the service logs names an address or a body, which may
// carry secrets.
//
// Destroying the service cancels the requests in flight (their transfers stop at once) and
// joins its threads; their answers are never raised. Main thread only, except where noted.
#include <any>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/service/service_component.h"
#include "framework/thread/worker_pool.h"
#include "framework/web/http_transfer.h"
#include "framework/web/web_form.h"

namespace ruvo::framework {

class MainThreadQueue;

class WebRequestComponent : public ServiceComponent {
 public:
  /// Requests that run at the same time.
  static constexpr std::size_t kThreads = 2;
  /// Requests that may wait for a thread; one past this fails at once.
  static constexpr std::size_t kMaxQueued = 64;

  WebRequestComponent();
  ~WebRequestComponent() override;

  /// A GET of `uri`; returns the serial id.
  std::int32_t AddWebRequest(const std::string& uri, std::any userData = {});
  /// A POST of `form` as an HTML form body; returns the serial id.
  std::int32_t AddWebRequest(const std::string& uri, const WebForm& form, std::any userData = {});
  /// A POST of `body` with the content type `contentType`; returns the serial id.
  std::int32_t AddWebRequest(const std::string& uri, std::string body,
                             const std::string& contentType, std::any userData = {});

  /// Longest a request may take, connection included (30 s by default).
  std::chrono::milliseconds Timeout() const { return timeout_; }
  /// Sets the timeout for requests added from now on; a value not above zero is an
  /// ArgumentOutOfRangeError.
  void SetTimeout(std::chrono::milliseconds timeout);
  /// Largest response body accepted (8 MiB by default); a larger one fails the request.
  std::size_t MaxResponseBytes() const { return maxResponseBytes_; }
  /// Sets the cap for requests added from now on; 0 is an ArgumentOutOfRangeError.
  void SetMaxResponseBytes(std::size_t bytes);
  /// Requests added whose answer has not been raised yet.
  std::size_t PendingCount() const { return pending_.size(); }

 protected:
  void OnServiceAwake() override;
  /// Cancels the transfers in flight, joins the threads and forgets the pending requests.
  void OnServiceDestroy() override;

 private:
  struct Pending {
    std::string uri;
    std::any userData;
  };

  std::int32_t Add(HttpExchange exchange, std::any userData);
  // Main thread: raises the answer of `serial`.
  void Deliver(std::int32_t serial, HttpResult result);

  std::chrono::milliseconds timeout_{30000};
  std::size_t maxResponseBytes_ = 8u << 20;
  std::int32_t nextSerial_ = 1;
  std::unordered_map<std::int32_t, Pending> pending_;
  std::shared_ptr<MainThreadQueue> queue_;
  // Shared with the jobs: a transfer checks it while it runs.
  std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
  WorkerPool pool_{kThreads, kMaxQueued};
};

}  // namespace ruvo::framework
