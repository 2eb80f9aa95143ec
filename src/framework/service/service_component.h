#pragma once
// Base of every framework service (and of the host's services): an engine component that is
// listed in the ServiceList from its Awake until its destruction, and updates in the
// FrameworkServices phase unless a subclass says otherwise.
#include "engine/component.h"
#include "engine/frame_phase.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {

class ServiceComponent : public engine::Component {
 public:
  ~ServiceComponent() override;

  /// Services update with the framework's services by default.
  engine::FramePhase UpdatePhase() const override { return engine::FramePhase::FrameworkServices; }

 protected:
  /// Runs when the engine creates the service, right after it is listed.
  virtual void OnServiceAwake() {}
  /// Runs when the engine destroys the service, right before it is unlisted.
  virtual void OnServiceDestroy() {}

 private:
  // Final so that no subclass can forget to list or unlist itself.
  void Awake() final;
  void OnDestroy() final;
};

}  // namespace ruvo::framework
