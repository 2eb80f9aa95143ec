#pragma once
// The network thread: one asio io_context run by one worker thread that the network service
// starts on first use. Socket work of every channel runs there; nothing run there touches a
// script or a scene object.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <mutex>
#include <optional>
#include <thread>

namespace ruvo::framework {

class EventComponent;

class NetworkContext {
 public:
  NetworkContext() = default;
  /// Stops the thread (see Stop).
  ~NetworkContext();
  NetworkContext(const NetworkContext&) = delete;
  NetworkContext& operator=(const NetworkContext&) = delete;

  /// The io_context, with its thread running. Main thread.
  asio::io_context& Io();
  /// Lets the work already posted finish, then joins the thread; Io() starts it again.
  void Stop();
  /// True while the thread runs.
  bool Running() const noexcept { return thread_.joinable(); }

  /// The event pool of the framework, or null when the scene has none. Main thread.
  static EventComponent* Events();

 private:
  void Run();

  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::thread thread_;
};

}  // namespace ruvo::framework
