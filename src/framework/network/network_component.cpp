/*
 * Keeps the named channels and drives them once a frame. Creating one checks the request, builds
 * the channel directly for the stream kinds or through a registered factory, stores it and only
 * then initialises its helper. Destroying one shuts it down at once, but during an update the
 * object is parked in the graveyard until the loop has ended. The factories are shared by all
 * components behind a mutex, while the channels and the network thread belong to one component.
 */
#include "framework/network/network_component.h"

#include <exception>
#include <mutex>
#include <utility>

#include "engine/engine.h"
#include "framework/log/log.h"
#include "framework/network/network_tcp_channel.h"

namespace ruvo::framework {
namespace {

struct KindRegistry {
  std::mutex mutex;
  std::map<ServiceType, NetworkComponent::ChannelFactory> factories;
};

KindRegistry& Kinds() {
  // Built on first use, so a kind can be registered even from another file's static initialiser,
  // whatever order those run in.
  static KindRegistry registry;
  return registry;
}

bool IsStreamKind(ServiceType type) {
  return type == ServiceType::Tcp || type == ServiceType::TcpWithSyncReceive;
}

}  // namespace

std::string_view NetworkErrorCodeName(NetworkErrorCode code) noexcept {
  switch (code) {
    case NetworkErrorCode::Unknown: return "Unknown";
    case NetworkErrorCode::AddressFamilyError: return "AddressFamilyError";
    case NetworkErrorCode::SocketError: return "SocketError";
    case NetworkErrorCode::ConnectError: return "ConnectError";
    case NetworkErrorCode::SendError: return "SendError";
    case NetworkErrorCode::ReceiveError: return "ReceiveError";
    case NetworkErrorCode::SerializeError: return "SerializeError";
    case NetworkErrorCode::DeserializePacketHeaderError: return "DeserializePacketHeaderError";
    case NetworkErrorCode::DeserializePacketError: return "DeserializePacketError";
  }
  // Reached only by a value cast from outside the enumerators; without a default case the compiler
  // can still warn about a new code that has no name.
  return "Unknown";
}

std::string_view ServiceTypeName(ServiceType type) noexcept {
  switch (type) {
    case ServiceType::Tcp: return "Tcp";
    case ServiceType::TcpWithSyncReceive: return "TcpWithSyncReceive";
    case ServiceType::UDP: return "UDP";
  }
  return "Unknown";
}

void NetworkComponent::RegisterChannelKind(ServiceType type, ChannelFactory factory) {
  if (IsStreamKind(type)) {
    throw ruvo::InvalidOperationError("The stream channel kinds are built in.");
  }
  if (!factory) throw ruvo::NullReferenceError("Network channel factory is invalid.");
  KindRegistry& kinds = Kinds();
  std::lock_guard lock(kinds.mutex);
  kinds.factories[type] = std::move(factory);
}

bool NetworkComponent::HasChannelKind(ServiceType type) {
  if (IsStreamKind(type)) return true;
  KindRegistry& kinds = Kinds();
  std::lock_guard lock(kinds.mutex);
  return kinds.factories.count(type) > 0;
}

NetworkComponent::NetworkComponent() = default;

NetworkComponent::~NetworkComponent() { DestroyAll(); }

bool NetworkComponent::HasNetworkChannel(const std::string& name) const {
  return channels_.find(name) != channels_.end();
}

NetworkChannel* NetworkComponent::GetNetworkChannel(const std::string& name) const {
  const auto it = channels_.find(name);
  return it == channels_.end() ? nullptr : it->second.get();
}

std::vector<NetworkChannel*> NetworkComponent::GetAllNetworkChannels() const {
  std::vector<NetworkChannel*> all;
  all.reserve(channels_.size());
  for (const auto& [name, channel] : channels_) all.push_back(channel.get());
  return all;
}

NetworkChannel* NetworkComponent::CreateNetworkChannel(
    const std::string& name, ServiceType type, std::shared_ptr<INetworkChannelHelper> helper) {
  if (name.empty()) throw ruvo::NullReferenceError("Network channel name is invalid.");
  if (!helper) throw ruvo::NullReferenceError("Network channel helper is invalid.");
  if (HasNetworkChannel(name)) {
    throw ruvo::InvalidOperationError(Log::Format("Already exist network channel '{0}'.", name));
  }
  // A helper serves one channel: handing it to a second would take it from the first.
  for (const auto& [otherName, other] : channels_) {
    if (other->Helper() == helper.get()) {
      throw ruvo::InvalidOperationError(Log::Format(
          "Network channel helper is already used by network channel '{0}'.", otherName));
    }
  }
  std::unique_ptr<NetworkChannel> channel;
  if (IsStreamKind(type)) {
    channel = std::make_unique<TcpNetworkChannel>(name, std::move(helper), context_, type);
  } else {
    // The factory is copied under the lock and called after it is released, so a factory that
    // itself registers or queries a kind does not deadlock on this non-recursive mutex.
    ChannelFactory factory;
    {
      KindRegistry& kinds = Kinds();
      std::lock_guard lock(kinds.mutex);
      const auto it = kinds.factories.find(type);
      if (it != kinds.factories.end()) factory = it->second;
    }
    if (!factory) {
      throw ruvo::NotSupportedError(
          Log::Format("Not supported service type '{0}'.", static_cast<int>(type)));
    }
    channel = factory(name, std::move(helper), context_);
    if (!channel) throw ruvo::NullReferenceError("Network channel factory made no channel.");
  }
  // The channel gets the cap in force now; a later SetMaxPacketLength on the component does not
  // reach it.
  channel->SetMaxPacketLength(maxPacketLength_);
  NetworkChannel* raw = channel.get();
  // Stored before the helper is initialised, so the helper can already find the channel by name.
  // If Initialize throws, the entry is erased again without a Shutdown call, as the helper
  // contract asks, and the name is free for another try.
  channels_.emplace(name, std::move(channel));
  try {
    raw->InitializeHelper();
  } catch (...) {
    channels_.erase(name);
    throw;
  }
  return raw;
}

bool NetworkComponent::DestroyNetworkChannel(const std::string& name) {
  const auto it = channels_.find(name);
  if (it == channels_.end()) return false;
  // Ownership leaves the map before Shutdown runs, so code called from there no longer finds the
  // channel and may reuse its name. Outside an update the object is freed when this function
  // returns.
  std::unique_ptr<NetworkChannel> channel = std::move(it->second);
  channels_.erase(it);
  channel->Shutdown();
  // A channel destroyed from its own packet handler is still on the call stack.
  if (updating_) graveyard_.push_back(std::move(channel));
  return true;
}

void NetworkComponent::SetMaxPacketLength(std::uint32_t length) {
  if (length == 0) throw ruvo::ArgumentOutOfRangeError("Max packet length is invalid.");
  maxPacketLength_ = length;
}

void NetworkComponent::Update() {
  const engine::Time& time = GetEngine().GetTime();
  const float elapse = time.DeltaTime();
  const float realElapse = time.UnscaledDeltaTime();
  // A copy of the pointers, because handlers may create or destroy channels and change the map
  // during the loop. A channel created now gets its first update next frame; one destroyed now
  // stays valid in the graveyard, where IsShutDown can still be asked.
  std::vector<NetworkChannel*> channels = GetAllNetworkChannels();
  std::exception_ptr first;
  updating_ = true;
  for (NetworkChannel* channel : channels) {
    if (channel->IsShutDown()) continue;  // destroyed earlier in this update
    try {
      channel->Update(elapse, realElapse);
    } catch (const std::exception& e) {
      // One failing channel does not keep the others from updating. The first exception is kept
      // and rethrown after the clean-up; later ones are only logged, since just one can be thrown.
      if (!first) {
        first = std::current_exception();
      } else {
        Log::Error("Network channel '{0}': {1}", channel->Name(), e.what());
      }
    }
  }
  updating_ = false;
  // Freed only here, when no channel's Update is on the call stack any more.
  graveyard_.clear();
  if (first) std::rethrow_exception(first);
}

void NetworkComponent::OnServiceDestroy() { DestroyAll(); }

// Channels go before the context: Stop joins the network thread, which ends only when the sockets
// have no work left. It can run twice, from OnServiceDestroy and then the destructor; the second
// time the map is empty and Stop returns at once.
void NetworkComponent::DestroyAll() noexcept {
  for (auto& [name, channel] : channels_) {
    try {
      channel->Shutdown();
    } catch (const std::exception& e) {
      Log::Error("Network channel '{0}' shutdown failed: {1}", name, e.what());
    }
  }
  channels_.clear();
  graveyard_.clear();
  context_.Stop();
}

}  // namespace ruvo::framework
