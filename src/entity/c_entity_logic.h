#pragma once
// The logic component of a CEntity's instance. It runs the framework's handling of each event
// of the entity service and forwards the event to the wrapper given as user data: the show's
// for init and show, and again for the hide (whatever user data the hide was asked with, so
// that a wrapper always learns that its instance is gone); the attach's or detach's for the
// four attach events. User data that is neither empty nor a wrapper fails the event with a
// NullReferenceError; a wrapper that is gone is skipped.
#include <any>

#include "entity/c_entity_config.h"
#include "framework/entity/entity_logic.h"

namespace Ruvo {

class CEntity;

class CEntityLogic : public ruvo::framework::EntityLogic {
 protected:
  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnAttached(EntityLogic& childLogic, ruvo::engine::Transform& parentTransform,
                  const std::any& userData) override;
  void OnDetached(EntityLogic& childLogic, const std::any& userData) override;
  void OnAttachTo(EntityLogic& parentLogic, ruvo::engine::Transform& parentTransform,
                  const std::any& userData) override;
  void OnDetachFrom(EntityLogic& parentLogic, const std::any& userData) override;

 private:
  CEntity* Target(const std::any& userData) const;

  CEntityRef owner_;  // the wrapper of the current show
};

}  // namespace Ruvo
