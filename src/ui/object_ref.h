#pragma once
// A pointer to a scene object that reads as null once the object is destroyed, for the
// references the forms keep to their texts, images, cameras and instances.
#include <vector>

#include "common/trackable.h"

namespace Ruvo::detail {

template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(T* object) : object_(object), life_(object ? object->Life() : ruvo::LifeRef()) {}

  /// The object, or null when none was set or it was destroyed.
  T* Get() const { return life_.Alive() ? object_ : nullptr; }

 private:
  T* object_ = nullptr;
  ruvo::LifeRef life_;
};

/// The live objects of `refs`, in order, with null for destroyed or unset ones.
template <class T>
std::vector<T*> Resolve(const std::vector<ObjectRef<T>>& refs) {
  std::vector<T*> out;
  out.reserve(refs.size());
  for (const auto& r : refs) out.push_back(r.Get());
  return out;
}

/// References to each object of `objects`.
template <class T>
std::vector<ObjectRef<T>> Track(const std::vector<T*>& objects) {
  return std::vector<ObjectRef<T>>(objects.begin(), objects.end());
}

}  // namespace Ruvo::detail
