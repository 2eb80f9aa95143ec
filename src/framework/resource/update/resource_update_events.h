#pragma once
// What the resource update reports for each resource, raised through the event pool on the main
// thread: a start (again after each retry), changes while bytes arrive, a success, and a failure
// per failed attempt with the attempt number and the most attempts it gets.
#include <cstdint>
#include <string>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"

namespace ruvo::framework {

/// A resource's download starts; `CurrentLength` is what a resume keeps.
class ResourceUpdateStartEventArgs final
    : public GameEventArgsOf<ResourceUpdateStartEventArgs>, public Trackable {
 public:
  static ResourceUpdateStartEventArgs* Create(std::string name, std::string downloadUri,
                                              std::int64_t currentLength, std::int64_t zipLength);
  const std::string& Name() const noexcept { return name_; }
  const std::string& DownloadUri() const noexcept { return uri_; }
  std::int64_t CurrentLength() const noexcept { return currentLength_; }
  std::int64_t ZipLength() const noexcept { return zipLength_; }
  void Clear() override;

 private:
  std::string name_;
  std::string uri_;
  std::int64_t currentLength_ = 0;
  std::int64_t zipLength_ = 0;
};

/// Bytes of a resource arrived; `CurrentLength` is how many it has now.
class ResourceUpdateChangedEventArgs final
    : public GameEventArgsOf<ResourceUpdateChangedEventArgs>, public Trackable {
 public:
  static ResourceUpdateChangedEventArgs* Create(std::string name, std::string downloadUri,
                                                std::int64_t currentLength,
                                                std::int64_t zipLength);
  const std::string& Name() const noexcept { return name_; }
  const std::string& DownloadUri() const noexcept { return uri_; }
  std::int64_t CurrentLength() const noexcept { return currentLength_; }
  std::int64_t ZipLength() const noexcept { return zipLength_; }
  void Clear() override;

 private:
  std::string name_;
  std::string uri_;
  std::int64_t currentLength_ = 0;
  std::int64_t zipLength_ = 0;
};

/// A resource is downloaded and checked; resources are sent as they are, so its compressed
/// length is its length.
class ResourceUpdateSuccessEventArgs final
    : public GameEventArgsOf<ResourceUpdateSuccessEventArgs>, public Trackable {
 public:
  static ResourceUpdateSuccessEventArgs* Create(std::string name, std::string downloadUri,
                                                std::int64_t length, std::int64_t zipLength);
  const std::string& Name() const noexcept { return name_; }
  const std::string& DownloadUri() const noexcept { return uri_; }
  std::int64_t Length() const noexcept { return length_; }
  std::int64_t ZipLength() const noexcept { return zipLength_; }
  void Clear() override;

 private:
  std::string name_;
  std::string uri_;
  std::int64_t length_ = 0;
  std::int64_t zipLength_ = 0;
};

/// An attempt failed; another follows while RetryCount < TotalRetryCount.
class ResourceUpdateFailureEventArgs final
    : public GameEventArgsOf<ResourceUpdateFailureEventArgs>, public Trackable {
 public:
  static ResourceUpdateFailureEventArgs* Create(std::string name, std::string downloadUri,
                                                std::int32_t retryCount,
                                                std::int32_t totalRetryCount,
                                                std::string errorMessage);
  const std::string& Name() const noexcept { return name_; }
  const std::string& DownloadUri() const noexcept { return uri_; }
  std::int32_t RetryCount() const noexcept { return retryCount_; }
  std::int32_t TotalRetryCount() const noexcept { return totalRetryCount_; }
  const std::string& ErrorMessage() const noexcept { return errorMessage_; }
  void Clear() override;

 private:
  std::string name_;
  std::string uri_;
  std::int32_t retryCount_ = 0;
  std::int32_t totalRetryCount_ = 0;
  std::string errorMessage_;
};

}  // namespace ruvo::framework
