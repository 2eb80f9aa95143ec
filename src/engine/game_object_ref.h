#pragma once
// A game object held by someone who may outlive it: Get() is null once it is destroyed.
#include "common/trackable.h"
#include "engine/game_object.h"

namespace ruvo::engine {

class GameObjectRef {
 public:
  GameObjectRef() = default;
  /// Refers to `go` (null for none).
  GameObjectRef(GameObject* go)
      : go_(go), life_(go != nullptr ? go->Life() : LifeRef()) {}  // NOLINT

  /// The object, null when none was given or it was destroyed.
  GameObject* Get() const { return life_.Alive() ? go_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  GameObject* go_ = nullptr;
  LifeRef life_;
};

}  // namespace ruvo::engine
