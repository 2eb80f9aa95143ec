#include "framework/service/service_component.h"

namespace ruvo::framework {

// A service whose object never became active got no Awake, so it was never listed; either
// way it must not stay listed once freed.
ServiceComponent::~ServiceComponent() { ServiceList::Unregister(this); }

void ServiceComponent::Awake() {
  ServiceList::Register(this);
  OnServiceAwake();
}

void ServiceComponent::OnDestroy() {
  try {
    OnServiceDestroy();
  } catch (...) {
    EndService();
    throw;
  }
  EndService();
}

void ServiceComponent::EndService() noexcept {
  ServiceList::Unregister(this);
  serviceLife_.reset();
}

}  // namespace ruvo::framework
