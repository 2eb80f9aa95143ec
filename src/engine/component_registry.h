#pragma once
// The component types that documents (prefabs) may name: for each, a factory that adds one to a
// game object and its fields, each with a kind, a setter and a getter. A type registers itself
// with ComponentTypeBuilder, which derives each field's kind from the getter's return type:
//
//   registry.Add(ComponentTypeBuilder<Image>("Image")
//                    .Field("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
//                    .EnumField("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod,
//                               {{"Horizontal", Image::FillMethod::Horizontal}, ...}));
//
// Field kinds: bool, integers (range-checked against the member's type), float or double,
// std::string, Vector2, Vector3, Color, enumerations (by name), and references to objects of
// the same document: GameObject*, T* for a component type T, and std::vector of either.
//
// Global() holds the engine's own types; later modules add theirs at start-up. Lookups may run
// on any thread; registered types are never removed or changed, so the pointers Find returns
// stay valid as long as the registry.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "common/errors.h"
#include "engine/game_object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Color,
  Enum,
  Reference,
  ReferenceList
};

/// How a value of the kind is named in messages ("a number", "an array of 2 numbers").
std::string_view FieldKindDescription(FieldKind kind);

/// A field's value between a document and a component: Int and Enum as int64, Float as
/// double, references as the game objects they name (null for none).
using FieldValue = std::variant<bool, std::int64_t, double, std::string, Vector2, Vector3, Color,
                                GameObject*, std::vector<GameObject*>>;

/// One enumerator of an Enum field.
struct EnumOption {
  std::string name;
  std::int64_t value;
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Bool;
  std::int64_t min = 0;  // Int: the range of the member's type
  std::int64_t max = 0;
  bool single_precision = true;     // Float: a float member (larger magnitudes are refused)
  std::vector<EnumOption> options;  // Enum
  std::string target;  // Reference, ReferenceList: the referenced type ("Text", "GameObject")
  /// Writes a value of the field's kind; a reference to an object without the needed
  /// component raises ArgumentError, a value out of range ArgumentOutOfRangeError.
  std::function<void(Component&, const FieldValue&)> set;
  /// Reads the field.
  std::function<FieldValue(const Component&)> get;

  /// The enumerator named `option`, null if none.
  const EnumOption* FindOption(std::string_view option) const;
  /// The enumerator with `value`, null if none.
  const EnumOption* FindOption(std::int64_t value) const;
};

struct ComponentTypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  /// Adds a component of the type to `go` (null if its own Awake destroyed it).
  std::function<Component*(GameObject&)> add;
  std::vector<FieldInfo> fields;
  /// False for a type of which an object holds at most one (a canvas, a form).
  bool allow_multiple = true;

  /// The field named `field`, null if none.
  const FieldInfo* FindField(std::string_view field) const;
};

namespace detail {

/// The type's name without its namespaces ("Text" for ruvo::engine::Text).
std::string ShortTypeName(const std::type_info& type);
/// Raises ArgumentError unless `name` may name a field (not empty, not "type" or "enabled").
void CheckFieldName(const std::vector<FieldInfo>& fields, const std::string& name);

template <class V>
struct PointerList : std::false_type {};
template <class U>
struct PointerList<std::vector<U*>> : std::true_type {
  using Element = std::remove_cv_t<U>;
};

template <class U>
constexpr bool kReferable = std::is_same_v<U, GameObject> || std::is_base_of_v<Component, U>;

template <class U>
U* PickTarget(GameObject* go) {
  if (go == nullptr) return nullptr;
  if constexpr (std::is_same_v<U, GameObject>) {
    return go;
  } else {
    U* found = go->GetComponent<U>();
    if (found == nullptr) {
      throw ArgumentError("'" + go->Name() + "' has no " + ShortTypeName(typeid(U)));
    }
    return found;
  }
}

template <class U>
GameObject* TargetObject(const U* target) {
  if (target == nullptr) return nullptr;
  if constexpr (std::is_same_v<U, GameObject>) {
    return const_cast<GameObject*>(target);
  } else {
    return target->HasGameObject() ? &target->GetGameObject() : nullptr;
  }
}

template <class A>
const A& Expect(const FieldValue& v) {
  if (const A* a = std::get_if<A>(&v)) return *a;
  throw InvalidCastError("a field value of the wrong kind");
}

template <class V>
void Describe(FieldInfo& f) {
  if constexpr (std::is_same_v<V, bool>) {
    f.kind = FieldKind::Bool;
  } else if constexpr (std::is_integral_v<V>) {
    static_assert(sizeof(V) < 8 || std::is_signed_v<V>, "64-bit unsigned fields are not offered");
    f.kind = FieldKind::Int;
    f.min = static_cast<std::int64_t>(std::numeric_limits<V>::min());
    f.max = static_cast<std::int64_t>(std::numeric_limits<V>::max());
  } else if constexpr (std::is_floating_point_v<V>) {
    f.kind = FieldKind::Float;
    f.single_precision = std::is_same_v<V, float>;
  } else if constexpr (std::is_same_v<V, std::string>) {
    f.kind = FieldKind::String;
  } else if constexpr (std::is_same_v<V, Vector2>) {
    f.kind = FieldKind::Vector2;
  } else if constexpr (std::is_same_v<V, Vector3>) {
    f.kind = FieldKind::Vector3;
  } else if constexpr (std::is_same_v<V, Color>) {
    f.kind = FieldKind::Color;
  } else if constexpr (std::is_pointer_v<V>) {
    using U = std::remove_cv_t<std::remove_pointer_t<V>>;
    static_assert(kReferable<U>, "a reference field names a GameObject or a component");
    f.kind = FieldKind::Reference;
    f.target = ShortTypeName(typeid(U));
  } else if constexpr (PointerList<V>::value) {
    using U = typename PointerList<V>::Element;
    static_assert(kReferable<U>, "a reference list names GameObjects or components");
    f.kind = FieldKind::ReferenceList;
    f.target = ShortTypeName(typeid(U));
  } else {
    static_assert(std::is_void_v<V>, "unsupported field type (enumerations use EnumField)");
  }
}

template <class V>
V FromValue(const FieldValue& v) {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string> ||
                std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> ||
                std::is_same_v<V, Color>) {
    return Expect<V>(v);
  } else if constexpr (std::is_integral_v<V>) {
    std::int64_t n = Expect<std::int64_t>(v);
    if (n < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
        n > static_cast<std::int64_t>(std::numeric_limits<V>::max())) {
      throw ArgumentOutOfRangeError(std::to_string(n) + " is out of the field's range");
    }
    return static_cast<V>(n);
  } else if constexpr (std::is_floating_point_v<V>) {
    double d = Expect<double>(v);
    if (std::is_same_v<V, float> &&
        !(d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max())) {
      throw ArgumentOutOfRangeError("the value is outside the range of a float");
    }
    return static_cast<V>(d);
  } else if constexpr (std::is_pointer_v<V>) {
    return PickTarget<std::remove_cv_t<std::remove_pointer_t<V>>>(Expect<GameObject*>(v));
  } else {
    using U = typename PointerList<V>::Element;
    V out;
    for (GameObject* go : Expect<std::vector<GameObject*>>(v)) out.push_back(PickTarget<U>(go));
    return out;
  }
}

template <class V>
FieldValue ToValue(const V& v) {
  if constexpr (std::is_same_v<V, bool>) {
    return v;
  } else if constexpr (std::is_integral_v<V>) {
    return static_cast<std::int64_t>(v);
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<double>(v);
  } else if constexpr (std::is_pointer_v<V>) {
    return TargetObject(v);
  } else if constexpr (PointerList<V>::value) {
    std::vector<GameObject*> out;
    out.reserve(v.size());
    for (const auto* target : v) out.push_back(TargetObject(target));
    return out;
  } else {
    return v;
  }
}

template <class T>
T& As(Component& c) {
  if (T* t = dynamic_cast<T*>(&c)) return *t;
  throw InvalidCastError("the field belongs to " + ShortTypeName(typeid(T)) + ", not to " +
                         ShortTypeName(typeid(c)));
}

template <class T>
const T& As(const Component& c) {
  return As<T>(const_cast<Component&>(c));
}

}  // namespace detail

/// Describes component type T for a registry.
template <class T>
class ComponentTypeBuilder {
  static_assert(std::is_base_of_v<Component, T>, "a registered type is a Component");
  template <class Get>
  using ValueOf = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;

 public:
  /// Starts the description of T under `name`, added with AddComponent<T>().
  explicit ComponentTypeBuilder(std::string name) {
    info_.name = std::move(name);
    info_.type = typeid(T);
    info_.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
  }

  /// Adds a field read by `get` and written by `set` (member functions or callables).
  template <class Get, class Set>
  ComponentTypeBuilder& Field(std::string name, Get get, Set set) {
    using V = ValueOf<Get>;
    detail::CheckFieldName(info_.fields, name);
    FieldInfo f;
    f.name = std::move(name);
    detail::Describe<V>(f);
    f.set = [set](Component& c, const FieldValue& v) {
      std::invoke(set, detail::As<T>(c), detail::FromValue<V>(v));
    };
    f.get = [get](const Component& c) -> FieldValue {
      return detail::ToValue<V>(std::invoke(get, detail::As<T>(c)));
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// Adds an enumeration field whose document values are the names in `options`.
  template <class Get, class Set>
  ComponentTypeBuilder& EnumField(
      std::string name, Get get, Set set,
      std::initializer_list<std::pair<std::string_view, ValueOf<Get>>> options) {
    using E = ValueOf<Get>;
    static_assert(std::is_enum_v<E>, "EnumField needs a getter returning an enumeration");
    detail::CheckFieldName(info_.fields, name);
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::Enum;
    for (const auto& [option, value] : options) {
      f.options.push_back({std::string(option), static_cast<std::int64_t>(value)});
    }
    f.set = [set, values = f.options](Component& c, const FieldValue& v) {
      std::int64_t n = detail::Expect<std::int64_t>(v);
      bool known = false;
      for (const EnumOption& o : values) known = known || o.value == n;
      if (!known) throw ArgumentOutOfRangeError(std::to_string(n) + " is no enumerator");
      std::invoke(set, detail::As<T>(c), static_cast<E>(n));
    };
    f.get = [get](const Component& c) -> FieldValue {
      return static_cast<std::int64_t>(std::invoke(get, detail::As<T>(c)));
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// Marks the type as one an object holds at most once.
  ComponentTypeBuilder& OnePerObject() {
    info_.allow_multiple = false;
    return *this;
  }

  /// The finished description (the builder is left empty).
  ComponentTypeInfo Build() { return std::move(info_); }

 private:
  ComponentTypeInfo info_;
};

class ComponentRegistry {
 public:
  ComponentRegistry();
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;
  ~ComponentRegistry();

  /// The process-wide registry, holding the engine's own types from the first call on.
  static ComponentRegistry& Global();

  /// Adds a type. ArgumentError for an empty name, a name or C++ type already registered, or
  /// a description without a factory.
  void Add(ComponentTypeInfo info);
  /// Adds the type a builder describes.
  template <class T>
  void Add(ComponentTypeBuilder<T>& builder) {
    Add(builder.Build());
  }
  template <class T>
  void Add(ComponentTypeBuilder<T>&& builder) {
    Add(builder.Build());
  }

  /// The type registered under `name`, null if none.
  const ComponentTypeInfo* Find(std::string_view name) const;
  /// The type registered for the C++ type `type` (exactly), null if none.
  const ComponentTypeInfo* Find(std::type_index type) const;
  /// Every registered name, sorted.
  std::vector<std::string> Names() const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::unique_ptr<const ComponentTypeInfo>, std::less<>> by_name_;
  std::map<std::type_index, const ComponentTypeInfo*> by_type_;
};

/// Adds the engine's own component types (Camera, the UI components, navigation agents,
/// animation players, particle systems and trails) to `registry`.
void RegisterBuiltInComponents(ComponentRegistry& registry);

}  // namespace ruvo::engine
