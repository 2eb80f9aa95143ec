#include "framework/resource/update/resource_update_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

ResourceUpdateStartEventArgs* ResourceUpdateStartEventArgs::Create(std::string name,
                                                                   std::string downloadUri,
                                                                   std::int64_t currentLength,
                                                                   std::int64_t zipLength) {
  auto* e = ReferencePool::Acquire<ResourceUpdateStartEventArgs>();
  e->name_ = std::move(name);
  e->uri_ = std::move(downloadUri);
  e->currentLength_ = currentLength;
  e->zipLength_ = zipLength;
  return e;
}

void ResourceUpdateStartEventArgs::Clear() {
  name_.clear();
  uri_.clear();
  currentLength_ = 0;
  zipLength_ = 0;
}

ResourceUpdateChangedEventArgs* ResourceUpdateChangedEventArgs::Create(std::string name,
                                                                       std::string downloadUri,
                                                                       std::int64_t currentLength,
                                                                       std::int64_t zipLength) {
  auto* e = ReferencePool::Acquire<ResourceUpdateChangedEventArgs>();
  e->name_ = std::move(name);
  e->uri_ = std::move(downloadUri);
  e->currentLength_ = currentLength;
  e->zipLength_ = zipLength;
  return e;
}

void ResourceUpdateChangedEventArgs::Clear() {
  name_.clear();
  uri_.clear();
  currentLength_ = 0;
  zipLength_ = 0;
}

ResourceUpdateSuccessEventArgs* ResourceUpdateSuccessEventArgs::Create(std::string name,
                                                                       std::string downloadUri,
                                                                       std::int64_t length,
                                                                       std::int64_t zipLength) {
  auto* e = ReferencePool::Acquire<ResourceUpdateSuccessEventArgs>();
  e->name_ = std::move(name);
  e->uri_ = std::move(downloadUri);
  e->length_ = length;
  e->zipLength_ = zipLength;
  return e;
}

void ResourceUpdateSuccessEventArgs::Clear() {
  name_.clear();
  uri_.clear();
  length_ = 0;
  zipLength_ = 0;
}

ResourceUpdateFailureEventArgs* ResourceUpdateFailureEventArgs::Create(
    std::string name, std::string downloadUri, std::int32_t retryCount,
    std::int32_t totalRetryCount, std::string errorMessage) {
  auto* e = ReferencePool::Acquire<ResourceUpdateFailureEventArgs>();
  e->name_ = std::move(name);
  e->uri_ = std::move(downloadUri);
  e->retryCount_ = retryCount;
  e->totalRetryCount_ = totalRetryCount;
  e->errorMessage_ = std::move(errorMessage);
  return e;
}

void ResourceUpdateFailureEventArgs::Clear() {
  name_.clear();
  uri_.clear();
  retryCount_ = 0;
  totalRetryCount_ = 0;
  errorMessage_.clear();
}

}  // namespace ruvo::framework
