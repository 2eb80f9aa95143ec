/*
 * Keeps the descriptions of component types and finds them by name or by C++ type. The name map
 * owns each description and the type map points at the same one, so both must be filled together.
 * Lookups share the lock while Add takes it exclusively, and the global instance registers the
 * built-in types during its first use.
 */
#include "engine/component_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "engine/animation/animator.h"
#include "engine/animation/gpu_instanced_animation_player.h"
#include "engine/camera.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/effects/trail_renderer.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/recycling_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace ruvo::engine {

std::string_view FieldKindDescription(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool:
      return "true or false";
    case FieldKind::Int:
      return "an integer";
    case FieldKind::Float:
      return "a number";
    case FieldKind::String:
      return "a string";
    case FieldKind::Vector2:
      return "an array of 2 numbers";
    case FieldKind::Vector3:
      return "an array of 3 numbers";
    case FieldKind::Color:
      return "an array of 3 or 4 numbers";
    case FieldKind::Enum:
      return "an enumerator name";
    case FieldKind::Reference:
      return "an object path or null";
    case FieldKind::ReferenceList:
      return "an array of object paths";
  }
  // Reached only by a value that matches no enumerator, such as an integer cast to FieldKind.
  return "a value";
}

const EnumOption* FieldInfo::FindOption(std::string_view option) const {
  for (const EnumOption& o : options) {
    if (o.name == option) return &o;
  }
  return nullptr;
}

const EnumOption* FieldInfo::FindOption(std::int64_t value) const {
  for (const EnumOption& o : options) {
    // If two options share a value, the first listed wins, so that is the name a stored value is
    // given.
    if (o.value == value) return &o;
  }
  return nullptr;
}

const FieldInfo* ComponentTypeInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

namespace detail {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails. The text is copied here, before the
  // buffer is released.
  std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
  // __cxa_demangle allocates its result with malloc, so the caller must free it; freeing null does
  // nothing.
  std::free(demangled);
  std::size_t colon = name.rfind("::");
  // Skips the two colons: in "ruvo::engine::Camera" the last "::" is at index 12, so the name
  // starts at 14.
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The builder calls this before appending a field, so the list holds only earlier ones. Comparison
// is case-sensitive.
void CheckFieldName(const std::vector<FieldInfo>& fields, const std::string& name) {
  // "type" and "enabled" are keys of every component entry in a document.
  if (name.empty() || name == "type" || name == "enabled") {
    throw ArgumentError("'" + name + "' cannot name a component field");
  }
  for (const FieldInfo& f : fields) {
    if (f.name == name) throw ArgumentError("the field '" + name + "' is registered twice");
  }
}

}  // namespace detail

ComponentRegistry::ComponentRegistry() = default;

ComponentRegistry::~ComponentRegistry() = default;

ComponentRegistry& ComponentRegistry::Global() {
  // Never destroyed, so prefabs parsed against it stay valid until the process ends.
  static ComponentRegistry* const registry = [] {
    auto* r = new ComponentRegistry;
    // Fills the new object directly, because calling Global() here would re-enter the initialiser
    // of a local static, which is undefined. Other threads making the first call wait until this
    // finishes.
    RegisterBuiltInComponents(*r);
    return r;
  }();
  return *registry;
}

void ComponentRegistry::Add(ComponentTypeInfo info) {
  if (info.name.empty()) throw ArgumentError("a component type needs a name");
  if (!info.add) throw ArgumentError("component type '" + info.name + "' has no factory");
  // Held from the duplicate checks through both insertions, so two threads cannot add the same
  // name and no reader finds a type in one map but not the other.
  std::unique_lock lock(mutex_);
  if (by_name_.count(info.name) != 0) {
    throw ArgumentError("component type '" + info.name + "' is already registered");
  }
  if (by_type_.count(info.type) != 0) {
    throw ArgumentError("the C++ type of '" + info.name + "' is already registered as '" +
                        by_type_.at(info.type)->name + "'");
  }
  // The description gets its own heap allocation, so its address stays fixed as the maps grow and
  // after ownership moves into by_name_. The raw pointer is taken first because owned is empty
  // after the move.
  auto owned = std::make_unique<const ComponentTypeInfo>(std::move(info));
  const ComponentTypeInfo* raw = owned.get();
  by_name_.emplace(raw->name, std::move(owned));
  by_type_.emplace(raw->type, raw);
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
  std::shared_lock lock(mutex_);
  // The map's std::less<> comparator accepts a string_view directly, without building a temporary
  // string.
  auto it = by_name_.find(name);
  return it != by_name_.end() ? it->second.get() : nullptr;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const {
  std::shared_lock lock(mutex_);
  auto it = by_type_.find(type);
  return it != by_type_.end() ? it->second : nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> out;
  out.reserve(by_name_.size());
  // Names are copied under the lock, so the result is unaffected by a later Add; the map's key
  // order makes it sorted.
  for (const auto& [name, info] : by_name_) out.push_back(name);
  return out;
}

// Not repeatable on one registry: a second call throws at Camera, whose name is already taken.
void RegisterBuiltInComponents(ComponentRegistry& registry) {
  Camera::Register(registry);
  Canvas::Register(registry);
  CanvasGroup::Register(registry);
  Image::Register(registry);
  Text::Register(registry);
  NavMeshAgent::Register(registry);
  Animator::Register(registry);
  GPUInstancedAnimationPlayer::Register(registry);
  ParticleSystem::Register(registry);
  ParticleSystemRenderer::Register(registry);
  TrailRenderer::Register(registry);
  BoxCollider::Register(registry);
  SphereCollider::Register(registry);
  EventSystem::Register(registry);
  Button::Register(registry);
  Slider::Register(registry);
  RecyclingListView::Register(registry);
  RecyclingGridView::Register(registry);
}

}  // namespace ruvo::engine
