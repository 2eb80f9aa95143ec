#pragma once
// What the resource update reports for each resource, raised through the event pool on the main
// thread: a start (again after each retry), changes while bytes arrive, a success, and a failure
// per failed attempt with the attempt number and the most attempts it gets.
#include <cstdint>
#include <string>
#include <utility>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

/// What every resource update event names: the resource and the address it comes from.
class ResourceUpdateSubject {
 public:
  const std::string& Name() const noexcept { return name_; }
  const std::string& DownloadUri() const noexcept { return uri_; }

 protected:
  void SetSubject(std::string name, std::string downloadUri) {
    name_ = std::move(name);
    uri_ = std::move(downloadUri);
  }
  void ClearSubject() noexcept {
    name_.clear();
    uri_.clear();
  }

 private:
  std::string name_;
  std::string uri_;
};

/// A download in progress: `CurrentLength` bytes of a resource whose compressed length is
/// `ZipLength`. The start and the change events are both of this shape.
template <class Derived>
class ResourceUpdateProgressOf : public GameEventArgsOf<Derived>,
                                 public ResourceUpdateSubject,
                                 public Trackable {
 public:
  static Derived* Create(std::string name, std::string downloadUri, std::int64_t currentLength,
                         std::int64_t zipLength) {
    auto* e = ReferencePool::Acquire<Derived>();
    e->SetSubject(std::move(name), std::move(downloadUri));
    e->currentLength_ = currentLength;
    e->zipLength_ = zipLength;
    return e;
  }
  std::int64_t CurrentLength() const noexcept { return currentLength_; }
  std::int64_t ZipLength() const noexcept { return zipLength_; }
  void Clear() override {
    ClearSubject();
    currentLength_ = 0;
    zipLength_ = 0;
  }

 private:
  std::int64_t currentLength_ = 0;
  std::int64_t zipLength_ = 0;
};

/// A resource's download starts; `CurrentLength` is what a resume keeps.
class ResourceUpdateStartEventArgs final
    : public ResourceUpdateProgressOf<ResourceUpdateStartEventArgs> {};

/// Bytes of a resource arrived; `CurrentLength` is how many it has now.
class ResourceUpdateChangedEventArgs final
    : public ResourceUpdateProgressOf<ResourceUpdateChangedEventArgs> {};

/// A resource is downloaded and checked; resources are sent as they are, so its compressed
/// length is its length.
class ResourceUpdateSuccessEventArgs final : public GameEventArgsOf<ResourceUpdateSuccessEventArgs>,
                                             public ResourceUpdateSubject,
                                             public Trackable {
 public:
  static ResourceUpdateSuccessEventArgs* Create(std::string name, std::string downloadUri,
                                                std::int64_t length, std::int64_t zipLength);
  std::int64_t Length() const noexcept { return length_; }
  std::int64_t ZipLength() const noexcept { return zipLength_; }
  void Clear() override;

 private:
  std::int64_t length_ = 0;
  std::int64_t zipLength_ = 0;
};

/// An attempt failed; another follows while RetryCount < TotalRetryCount.
class ResourceUpdateFailureEventArgs final : public GameEventArgsOf<ResourceUpdateFailureEventArgs>,
                                             public ResourceUpdateSubject,
                                             public Trackable {
 public:
  static ResourceUpdateFailureEventArgs* Create(std::string name, std::string downloadUri,
                                                std::int32_t retryCount,
                                                std::int32_t totalRetryCount,
                                                std::string errorMessage);
  std::int32_t RetryCount() const noexcept { return retryCount_; }
  std::int32_t TotalRetryCount() const noexcept { return totalRetryCount_; }
  const std::string& ErrorMessage() const noexcept { return errorMessage_; }
  void Clear() override;

 private:
  std::int32_t retryCount_ = 0;
  std::int32_t totalRetryCount_ = 0;
  std::string errorMessage_;
};

}  // namespace ruvo::framework
