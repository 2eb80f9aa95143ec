// System and network helpers of Tools.
//
// GetIpAddress keeps every callback on the main thread: a callback may hold a script function,
// which must never be copied, called or destroyed on a worker. The lookup job gets only an id
// and the host name; it posts the id and the result back, and the main thread looks the
// callback up, removes it and calls it. Jobs run on the name lookup service's bounded pool,
// which joins them when the service is destroyed, so none is left running at exit.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>
#include <unordered_map>

#include "core/tools.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "framework/network/name_lookup_component.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/thread/worker_pool.h"

namespace Ruvo {
namespace {

using ruvo::framework::Log;
using ruvo::framework::MainThreadQueue;
using ruvo::framework::WorkerPool;

// Callbacks of lookups in flight, by id. Main thread only.
struct PendingLookups {
  std::uint64_t nextId = 1;
  std::unordered_map<std::uint64_t, Tools::IpAddressCallback> callbacks;
};

PendingLookups& Pending() {
  static PendingLookups pending;
  return pending;
}

// The canonical text of an IP address literal, or none when `host` is not one.
std::optional<std::string> AddressLiteral(const std::string& host) {
  char text[INET6_ADDRSTRLEN] = {};
  unsigned char address[sizeof(in6_addr)];
  if (inet_pton(AF_INET, host.c_str(), address) == 1) {
    return std::string(inet_ntop(AF_INET, address, text, sizeof text));
  }
  if (inet_pton(AF_INET6, host.c_str(), address) == 1) {
    return std::string(inet_ntop(AF_INET6, address, text, sizeof text));
  }
  return std::nullopt;
}

// Runs on the main thread: hands the result to the callback of lookup `id`, if it is still
// wanted. A failed lookup only drops the callback.
void Deliver(std::uint64_t id, bool succeeded, const std::optional<std::string>& address) {
  auto& callbacks = Pending().callbacks;
  const auto it = callbacks.find(id);
  if (it == callbacks.end()) return;  // cancelled
  Tools::IpAddressCallback callback = std::move(it->second);
  callbacks.erase(it);
  if (succeeded) callback(address);
}

// Runs on a lookup thread: resolves `host` and posts the outcome. The queue is held weakly so a
// late worker never keeps it (and the callbacks others posted to it) alive.
void Resolve(std::uint64_t id, const std::string& host, std::weak_ptr<MainThreadQueue> weakQueue) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  bool succeeded = rc == 0;
  std::optional<std::string> address;
  if (succeeded) {
    for (const addrinfo* ai = found; ai != nullptr && !address; ai = ai->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const void* raw = nullptr;
      if (ai->ai_family == AF_INET) {
        raw = &reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr;
      } else if (ai->ai_family == AF_INET6) {
        raw = &reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr;
      }
      if (raw != nullptr && inet_ntop(ai->ai_family, raw, text, sizeof text) != nullptr) {
        address = text;
      }
    }
    ::freeaddrinfo(found);
  } else {
    const std::string reason =
        rc == EAI_SYSTEM ? std::generic_category().message(errno) : std::string(::gai_strerror(rc));
    Log::Warning("GetIpAddress: the lookup of '{0}' failed: {1}", host, reason);
  }
  if (const std::shared_ptr<MainThreadQueue> queue = weakQueue.lock()) {
    queue->Post([id, succeeded, address] { Deliver(id, succeeded, address); });
  }
}

}  // namespace

bool Tools::IsWifi() {
  using ruvo::engine::NetworkReachability;
  ruvo::engine::Engine* engine = ruvo::engine::Engine::Current();
  const NetworkReachability reachability = engine != nullptr
                                               ? engine->GetApplication().InternetReachability()
                                               : ruvo::engine::DetectNetworkReachability();
  return reachability == NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Tools::HandheldVibrate() {}

bool Tools::HasWriteAccessToFolder(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::random_device device;
  std::string name = path;
  if (name.back() != '/') name += '/';
  name += "ruvo-write-check-";
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    const unsigned bits = device();
    for (int k = 0; k < 8; ++k) name += kDigits[(bits >> (4 * k)) & 0xF];
  }
  name += ".tmp";
  // O_EXCL and O_NOFOLLOW: the check only ever creates a new file of its own.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, "1", 1) == 1;
  const bool closed = ::close(fd) == 0;
  const bool removed = ::unlink(name.c_str()) == 0;
  return written && closed && removed;
}

void Tools::GetIpAddress(const std::string& host, IpAddressCallback callback) {
  if (!callback) throw ruvo::NullReferenceError("GetIpAddress: the callback is missing");
  if (const std::optional<std::string> literal = AddressLiteral(host)) {
    callback(literal);
    return;
  }
  using ruvo::framework::ServiceList;
  auto* queueService = ServiceList::Get<ruvo::framework::MainThreadQueueComponent>();
  if (queueService == nullptr) {
    throw ruvo::InvalidOperationError(
        "GetIpAddress: there is no main-thread queue service to deliver the address");
  }
  auto* lookupService = ServiceList::Get<ruvo::framework::NameLookupComponent>();
  if (lookupService == nullptr) {
    throw ruvo::InvalidOperationError(
        "GetIpAddress: there is no name lookup service to run the lookup");
  }
  GetIpAddress(host, std::move(callback), lookupService->Pool(), queueService->Queue());
}

void Tools::GetIpAddress(const std::string& host, IpAddressCallback callback, WorkerPool& pool,
                         std::shared_ptr<MainThreadQueue> queue) {
  if (!callback) throw ruvo::NullReferenceError("GetIpAddress: the callback is missing");
  if (const std::optional<std::string> literal = AddressLiteral(host)) {
    callback(literal);
    return;
  }
  if (!queue) throw ruvo::NullReferenceError("GetIpAddress: the main-thread queue is missing");
  PendingLookups& pending = Pending();
  const std::uint64_t id = pending.nextId++;
  pending.callbacks.emplace(id, std::move(callback));
  const bool posted = pool.TryPost([id, host, weakQueue = std::weak_ptr<MainThreadQueue>(queue)] {
    Resolve(id, host, weakQueue);
  });
  if (posted) return;
  // Refused like a lookup that failed: the callback is dropped here, on the main thread, once
  // the map is done with it (its destructor may start another lookup).
  auto dropped = pending.callbacks.extract(id);
  const std::string reason =
      pool.Stopped() ? std::string("the name lookup service has shut down")
                     : Log::Format("the lookup queue is full ({0} waiting)", pool.MaxQueued());
  Log::Warning("GetIpAddress: the lookup of '{0}' failed: {1}", host, reason);
}

std::optional<std::string> Tools::GetIpAddressFromIpHostEntry(const IpHostEntry& entry) {
  for (const std::string& address : entry.AddressList) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) == 1) return address;
  }
  return std::nullopt;
}

std::size_t Tools::PendingIpAddressLookups() { return Pending().callbacks.size(); }

void Tools::CancelIpAddressLookups() {
  // Moved out first: a callback's destructor may start another lookup.
  auto dropped = std::move(Pending().callbacks);
  Pending().callbacks.clear();
}

}  // namespace Ruvo
