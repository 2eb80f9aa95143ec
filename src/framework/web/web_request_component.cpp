/*
 * Carries requests from the main thread to worker threads and brings their answers back. The
 * public overloads build an HttpExchange and meet in Add, which stores the caller's data in
 * pending_, posts a job and returns the serial; the job posts its result to queue_, from where
 * Deliver takes the entry out and fires an event. The workers never touch pending_, so it has no
 * lock; abort_ is the state shared with them.
 */
#include "framework/web/web_request_component.h"

#include <utility>

#include "common/errors.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/web/web_request_events.h"

namespace ruvo::framework {

WebRequestComponent::WebRequestComponent() = default;

WebRequestComponent::~WebRequestComponent() {
  // The flag goes up before Stop, so a running transfer sees it and ends early; in the other order
  // Stop would wait for transfers to end by themselves.
  abort_->store(true);
  pool_.Stop();
}

void WebRequestComponent::OnServiceAwake() {
  // Without that component queue_ stays null and Add throws, since no answer could come back.
  if (const auto* service = ServiceList::Get<MainThreadQueueComponent>()) queue_ = service->Queue();
}

void WebRequestComponent::OnServiceDestroy() {
  abort_->store(true);
  pool_.Stop();
  pending_.clear();
}

void WebRequestComponent::SetTimeout(std::chrono::milliseconds timeout) {
  if (timeout.count() <= 0) {
    throw ArgumentOutOfRangeError("the web request timeout must be above zero, not " +
                                  std::to_string(timeout.count()) + " ms");
  }
  timeout_ = timeout;
}

void WebRequestComponent::SetMaxResponseBytes(std::size_t bytes) {
  if (bytes == 0) throw ArgumentOutOfRangeError("the web response cap must be above zero");
  maxResponseBytes_ = bytes;
}

std::int32_t WebRequestComponent::AddWebRequest(const std::string& uri, std::any userData) {
  HttpExchange exchange;
  exchange.uri = uri;
  return Add(std::move(exchange), std::move(userData));
}

std::int32_t WebRequestComponent::AddWebRequest(const std::string& uri, const WebForm& form,
                                                std::any userData) {
  return AddWebRequest(uri, form.Encode(), WebForm::kContentType, std::move(userData));
}

std::int32_t WebRequestComponent::AddWebRequest(const std::string& uri, std::string body,
                                                const std::string& contentType, std::any userData) {
  // A CR or LF would end the header line early and start another, so the value is refused before a
  // serial is used.
  if (contentType.empty() || contentType.find_first_of("\r\n") != std::string::npos) {
    throw ArgumentError("a web request body needs a content type of one line");
  }
  HttpExchange exchange;
  exchange.uri = uri;
  exchange.post = true;
  exchange.body = std::move(body);
  exchange.contentType = contentType;
  return Add(std::move(exchange), std::move(userData));
}

std::int32_t WebRequestComponent::Add(HttpExchange exchange, std::any userData) {
  // The address itself is not repeated: it may carry a token.
  if (!IsWebAddress(exchange.uri)) {
    throw ArgumentError("a web request needs an http or https address with a host");
  }
  if (!ServiceLife().Alive() || abort_->load()) {
    throw InvalidOperationError("the web request service has shut down");
  }
  const std::int32_t serial = nextSerial_++;
  if (nextSerial_ <= 0) nextSerial_ = 1;
  // Copied into the exchange, so the worker reads no member that the main thread may change
  // meanwhile.
  exchange.timeout = timeout_;
  exchange.maxResponseBytes = maxResponseBytes_;
  // Keeps its own copy of the address, because the exchange is moved into the job below.
  pending_[serial] = Pending{exchange.uri, std::move(userData)};

  auto queue = queue_;
  const LifeRef life = ServiceLife();
  // May run after the component is gone, so it checks the captured life before it uses this.
  auto deliver = [this, life, serial](HttpResult result) {
    if (life.Alive()) Deliver(serial, std::move(result));
  };
  // A null queue skips the pool altogether. The job captures the queue and the flag themselves, so
  // it need not reach them through this.
  const bool queued = queue && pool_.TryPost([queue, abort = abort_, exchange = std::move(exchange),
                                              deliver] {
    HttpResult result = PerformHttp(exchange, *abort);
    if (abort->load()) return;  // the service is going: nobody waits for the answer
    queue->Post([deliver, result = std::move(result)]() mutable { deliver(std::move(result)); });
  });
  if (!queued) {
    // Answered like any failure, in a later frame, so callers handle one path.
    HttpResult refused;
    refused.error = queue ? "too many web requests are waiting" : "no main-thread queue";
    if (!queue || !queue->Post([deliver, refused]() mutable { deliver(std::move(refused)); })) {
      pending_.erase(serial);
      throw InvalidOperationError("the web request service cannot deliver answers");
    }
  }
  return serial;
}

void WebRequestComponent::Deliver(std::int32_t serial, HttpResult result) {
  auto it = pending_.find(serial);
  if (it == pending_.end()) return;
  // Taken out before the event fires, so a handler already sees PendingCount without this request.
  Pending pending = std::move(it->second);
  pending_.erase(it);
  auto* events = ServiceList::Get<EventComponent>();
  if (events == nullptr) {
    Log::Warning("Web request {0} finished, but there is no event pool to report it.", serial);
    return;
  }
  if (result.ok) {
    events->Fire(EventSender(), WebRequestSuccessEventArgs::Create(
                                    serial, std::move(pending.uri), std::move(pending.userData),
                                    result.status, std::move(result.body)));
  } else {
    events->Fire(EventSender(),
                 WebRequestFailureEventArgs::Create(
                     serial, std::move(pending.uri), std::move(pending.userData), result.status,
                     std::move(result.body), std::move(result.error)));
  }
}

}  // namespace ruvo::framework
