#include "framework/network/network_context.h"

#include <exception>

#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {

NetworkContext::~NetworkContext() { Stop(); }

asio::io_context& NetworkContext::Io() {
  if (!thread_.joinable()) {
    io_.restart();
    work_.emplace(asio::make_work_guard(io_));
    thread_ = std::thread([this] { Run(); });
  }
  return io_;
}

void NetworkContext::Stop() {
  if (!thread_.joinable()) return;
  // Without the guard run() returns once closed sockets have completed their aborted work.
  work_.reset();
  thread_.join();
}

void NetworkContext::Run() {
  for (;;) {
    try {
      io_.run();
      return;
    } catch (const std::exception& e) {
      // A handler must not end the thread (and with it every channel's socket work).
      Log::Error("Network thread: {0}", e.what());
    }
  }
}

EventComponent* NetworkContext::Events() { return ServiceList::Get<EventComponent>(); }

}  // namespace ruvo::framework
