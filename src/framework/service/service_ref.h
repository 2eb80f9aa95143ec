#pragma once
// A service's cached reference to another service of the scene. It looks the other service up
// again once that one has been torn down (a destroyed service is unlisted and holds nothing any
// more), so a long-lived service never reaches into a destroyed one. Main thread only.
#include "common/trackable.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {

template <class T>
class ServiceRef {
 public:
  /// The listed service of type T, or null when there is none.
  T* Get() {
    if (!life_.Alive() || !ServiceList::Contains(service_)) {
      service_ = ServiceList::Get<T>();
      life_ = service_ ? service_->Life() : LifeRef();
    }
    return service_;
  }

 private:
  T* service_ = nullptr;
  LifeRef life_;
};

}  // namespace ruvo::framework
