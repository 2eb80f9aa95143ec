#pragma once
// Which logic component a show puts on its instance: a type and the factory that adds one to
// the instance's root. EntityLogicType::Of<T>() is the usual form; the explicit constructor is
// for callers that choose the type at run time. A pooled instance whose logic is exactly of the
// show's type keeps it; otherwise its logic is replaced by a new one from the factory.
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace ruvo::framework {

class EntityLogic;

class EntityLogicType {
 public:
  /// Adds the logic component to an instance's root; returns it (null when it could not be added).
  using Factory = std::function<EntityLogic*(engine::GameObject& root)>;

  /// The logic type T (a default-constructible EntityLogic), added with AddComponent<T>().
  template <class T>
  static EntityLogicType Of() {
    static_assert(std::is_base_of_v<EntityLogic, T>, "an entity logic derives from EntityLogic");
    return EntityLogicType(
        typeid(T), engine::detail::ShortTypeName(typeid(T)),
        [](engine::GameObject& root) -> EntityLogic* { return root.AddComponent<T>(); });
  }

  /// A logic type named `name` whose factory must add a component of exactly `type`.
  EntityLogicType(std::type_index type, std::string name, Factory factory)
      : type_(type), name_(std::move(name)), factory_(std::move(factory)) {}

  /// The exact component type the factory adds.
  std::type_index Type() const { return type_; }
  /// The type's name, for messages.
  const std::string& Name() const { return name_; }
  /// The factory; empty for a type that cannot create logic.
  const Factory& GetFactory() const { return factory_; }

 private:
  std::type_index type_;
  std::string name_;
  Factory factory_;
};

}  // namespace ruvo::framework
