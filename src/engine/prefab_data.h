#pragma once
// The stored form of a parsed or captured prefab, shared by the files that read, build and
// write prefabs. Internal to the engine.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace ruvo::engine::prefab_data {

using Json = nlohmann::ordered_json;

// A reference inside the prefab: the pre-order index of the object, -1 for none.
struct NodeRef {
  int node = -1;
};

using Stored = std::variant<bool, std::int64_t, double, std::string, Vector2, Vector3, Color,
                            NodeRef, std::vector<NodeRef>>;

struct StoredField {
  const FieldInfo* info;
  Stored value;
};

struct StoredComponent {
  const ComponentTypeInfo* type = nullptr;
  std::string path;  // in the document, for messages
  bool enabled = true;
  std::vector<StoredField> fields;
};

struct Node {
  std::string name = "GameObject";
  std::string path;  // in the document: "" for the root, "children[1].children[0]"
  int parent = -1;
  std::vector<int> children;
  int layer = 0;
  std::string layer_name;  // non-empty: resolved against the engine's layers when built
  bool active = true;
  bool rect = false;
  Vector3 position{};  // plain: local position; rectangle: the z of the anchored position
  Quaternion rotation = Quaternion::Identity;
  Vector3 scale = Vector3::One;
  Vector2 anchor_min{0.5f, 0.5f};
  Vector2 anchor_max{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchored{};
  Vector2 size_delta{100.0f, 100.0f};
  std::vector<StoredComponent> components;
};

struct Data {
  std::vector<Node> nodes;  // pre-order: parents before children, nodes[0] the root
};

inline std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

inline std::string Indexed(const std::string& path, std::string_view key, std::size_t i) {
  return Join(path, key) + "[" + std::to_string(i) + "]";
}

[[noreturn]] inline void Fail(const std::string& path, const std::string& message) {
  throw FormatError((path.empty() ? std::string("(root)") : path) + ": " + message);
}

inline bool IsReference(FieldKind kind) {
  return kind == FieldKind::Reference || kind == FieldKind::ReferenceList;
}

}  // namespace ruvo::engine::prefab_data
