/*
 * Fills and empties the pooled arguments of the success and failure events. Create takes an object
 * from the reference pool and sets its fields, and Clear puts them back to their initial values,
 * so a reused object carries nothing over from the resource it described before.
 */
#include "framework/resource/update/resource_update_events.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace ruvo::framework {

ResourceUpdateSuccessEventArgs* ResourceUpdateSuccessEventArgs::Create(std::string name,
                                                                       std::string downloadUri,
                                                                       std::int64_t length,
                                                                       std::int64_t zipLength) {
  auto* e = ReferencePool::Acquire<ResourceUpdateSuccessEventArgs>();
  e->SetSubject(std::move(name), std::move(downloadUri));
  e->length_ = length;
  e->zipLength_ = zipLength;
  return e;
}

// A field added to this class has to be reset here too; the name and the address are private to
// the subject class, which clears them itself.
void ResourceUpdateSuccessEventArgs::Clear() {
  ClearSubject();
  length_ = 0;
  zipLength_ = 0;
}

// An attempt that no retry follows is reported with retryCount equal to totalRetryCount.
ResourceUpdateFailureEventArgs* ResourceUpdateFailureEventArgs::Create(std::string name,
                                                                       std::string downloadUri,
                                                                       std::int32_t retryCount,
                                                                       std::int32_t totalRetryCount,
                                                                       std::string errorMessage) {
  auto* e = ReferencePool::Acquire<ResourceUpdateFailureEventArgs>();
  e->SetSubject(std::move(name), std::move(downloadUri));
  e->retryCount_ = retryCount;
  e->totalRetryCount_ = totalRetryCount;
  e->errorMessage_ = std::move(errorMessage);
  return e;
}

void ResourceUpdateFailureEventArgs::Clear() {
  ClearSubject();
  retryCount_ = 0;
  totalRetryCount_ = 0;
  errorMessage_.clear();
}

}  // namespace ruvo::framework
