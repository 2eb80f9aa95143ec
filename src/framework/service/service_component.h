#pragma once
// Base of every framework service (and of the host's services): an engine component that is
// listed in the ServiceList from its Awake until its destruction, and updates in the
// FrameworkServices phase unless a subclass says otherwise.
//
// A service has two liveness references. Life() (every component's) holds until the object is
// freed; ServiceLife() ends when the service is destroyed, right after OnServiceDestroy, when
// it leaves the list. Holders that must not use a service that has shut down (the registry)
// take ServiceLife().
#include <memory>

#include "common/trackable.h"
#include "engine/component.h"
#include "engine/frame_phase.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {

class ServiceComponent : public engine::Component {
 public:
  ~ServiceComponent() override;

  /// Services update with the framework's services by default.
  engine::FramePhase UpdatePhase() const override { return engine::FramePhase::FrameworkServices; }

  /// A reference that reads alive until the service is destroyed (its OnDestroy ran), while
  /// Life() stays alive until the object is freed.
  LifeRef ServiceLife() const { return serviceLife_ ? serviceLife_->Life() : LifeRef(); }

 protected:
  /// Runs when the engine creates the service, right after it is listed.
  virtual void OnServiceAwake() {}
  /// Runs when the engine destroys the service, right before it is unlisted.
  virtual void OnServiceDestroy() {}

 private:
  // Final so that no subclass can forget to list or unlist itself.
  void Awake() final;
  void OnDestroy() final;
  void EndService() noexcept;

  std::unique_ptr<Trackable> serviceLife_ = std::make_unique<Trackable>();
};

}  // namespace ruvo::framework
