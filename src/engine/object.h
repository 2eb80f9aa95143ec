#pragma once
// Common base of the scene's objects (game objects and components). Every one is Trackable:
// a holder keeps a LifeRef and sees the object's destruction instead of a dangling pointer.
#include <string>

#include "common/trackable.h"

namespace ruvo::engine {

class Object : public Trackable {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() override = default;

  /// The object's name; a component reports the name of its game object.
  virtual const std::string& Name() const = 0;

  /// Destroys `object` at the end of the current frame: it is deactivated (OnDisable) at once
  /// and OnDestroy runs when it is removed. Null raises NullReferenceError; repeating is a no-op.
  static void Destroy(Object* object);
  /// Destroys `object` now (OnDisable, then OnDestroy, then freed). Null raises
  /// NullReferenceError. A component must not touch its own members after destroying itself.
  static void DestroyImmediate(Object* object);

 protected:
  Object() = default;
};

}  // namespace ruvo::engine
