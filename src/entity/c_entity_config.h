#pragma once
// The construction record of a CEntity: asset, group, priority, the placement applied at show
// and a creation callback. A pooled record: the host takes it from the reference pool, the
// entity owns it from its construction and gives it back in Destroy (Clear restores every
// default). Records that scripts construct are theirs until an entity takes them over.
#include <functional>
#include <string>

#include "common/trackable.h"
#include "engine/math/vector3.h"
#include "framework/pool/reference_pool.h"

namespace Ruvo {

class CEntity;

/// A reference to an entity that reads null once the entity is destroyed.
class CEntityRef {
 public:
  CEntityRef() = default;
  CEntityRef(CEntity* entity);
  /// The entity, or null when none was set or it is gone.
  CEntity* Get() const { return life_.Alive() ? entity_ : nullptr; }

 private:
  CEntity* entity_ = nullptr;
  ruvo::LifeRef life_;
};

class CEntityConfig : public ruvo::framework::IReference, public ruvo::Trackable {
 public:
  CEntityConfig() = default;
  CEntityConfig(const CEntityConfig&) = default;
  CEntityConfig& operator=(const CEntityConfig&) = default;
  ~CEntityConfig() override = default;

  /// Restores every default.
  void Clear() override;

  std::string Asset;
  std::string Group;
  int Priority = 0;
  ruvo::engine::Vector3 Pos{0, 0, 0};
  ruvo::engine::Vector3 Euler{0, 0, 0};
  ruvo::engine::Vector3 Scale{1, 1, 1};
  CEntityRef parent;
  std::function<void()> OnCreate;
};

}  // namespace Ruvo
