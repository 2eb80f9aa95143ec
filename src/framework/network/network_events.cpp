/*
 * Builds and resets the pooled records that report what happened to a channel. Each Create takes a
 * record from the reference pool, ties it to its channel and fills in the details; the matching
 * Clear puts the fields back to their defaults, so that nothing of one event shows up in the next.
 */
#include "framework/network/network_events.h"

#include <utility>

#include "framework/network/network_channel.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

void NetworkChannelRef::SetChannel(NetworkChannel* channel) {
  channel_ = channel;
  // Taken together with the pointer because Channel() checks it first: once the channel is
  // destroyed, the record gives null instead of a dangling address.
  life_ = channel ? channel->Life() : LifeRef();
}

void NetworkChannelRef::ClearChannel() noexcept {
  channel_ = nullptr;
  life_ = LifeRef();
}

NetworkConnectedEventArgs* NetworkConnectedEventArgs::Create(NetworkChannel* channel,
                                                             std::any userData) {
  auto* e = ReferencePool::Acquire<NetworkConnectedEventArgs>();
  e->SetChannel(channel);
  e->userData_ = std::move(userData);
  return e;
}

void NetworkConnectedEventArgs::Clear() {
  ClearChannel();
  // Destroys the held value now, so that an idle record does not keep the caller's object alive.
  userData_.reset();
}

NetworkClosedEventArgs* NetworkClosedEventArgs::Create(NetworkChannel* channel) {
  auto* e = ReferencePool::Acquire<NetworkClosedEventArgs>();
  e->SetChannel(channel);
  return e;
}

void NetworkClosedEventArgs::Clear() { ClearChannel(); }

NetworkMissHeartBeatEventArgs* NetworkMissHeartBeatEventArgs::Create(NetworkChannel* channel,
                                                                     std::int32_t missCount) {
  auto* e = ReferencePool::Acquire<NetworkMissHeartBeatEventArgs>();
  e->SetChannel(channel);
  e->missCount_ = missCount;
  return e;
}

void NetworkMissHeartBeatEventArgs::Clear() {
  ClearChannel();
  missCount_ = 0;
}

NetworkErrorEventArgs* NetworkErrorEventArgs::Create(NetworkChannel* channel,
                                                     NetworkErrorCode code,
                                                     std::int32_t socketErrorCode,
                                                     std::string message) {
  auto* e = ReferencePool::Acquire<NetworkErrorEventArgs>();
  e->SetChannel(channel);
  e->errorCode_ = code;
  e->socketErrorCode_ = socketErrorCode;
  e->errorMessage_ = std::move(message);
  return e;
}

void NetworkErrorEventArgs::Clear() {
  ClearChannel();
  // The same values a new record starts with, so a reused one cannot be told from it.
  errorCode_ = NetworkErrorCode::Unknown;
  socketErrorCode_ = 0;
  errorMessage_.clear();
}

NetworkCustomErrorEventArgs* NetworkCustomErrorEventArgs::Create(NetworkChannel* channel,
                                                                 std::any customErrorData) {
  auto* e = ReferencePool::Acquire<NetworkCustomErrorEventArgs>();
  e->SetChannel(channel);
  e->customErrorData_ = std::move(customErrorData);
  return e;
}

void NetworkCustomErrorEventArgs::Clear() {
  ClearChannel();
  customErrorData_.reset();
}

}  // namespace ruvo::framework
