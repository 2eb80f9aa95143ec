// Parsing prefab documents and building them into a scene.
#include "engine/prefab.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/trackable.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/prefab_data.h"
#include "engine/scene.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {

using namespace prefab_data;

namespace {

// Bounds JSON nesting before the parser sees the text.
void CheckNesting(std::string_view text) {
  // Counts open brackets outside strings in one pass without building anything. Only the depth is
  // judged: stray or mismatched closers merely change the count, and the JSON parser rejects them
  // afterwards.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char ch : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (ch == '\\') {
        escaped = true;
      } else if (ch == '"') {
        in_string = false;
      }
    } else if (ch == '"') {
      in_string = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > Prefab::kMaxJsonNesting) {
        Fail("", "JSON nested deeper than " + std::to_string(Prefab::kMaxJsonNesting) + " levels");
      }
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
}

float ReadFloat(const Json& v, const std::string& path) {
  if (!v.is_number()) Fail(path, "expected a number");
  double d = v.get<double>();
  // Compared as a double before the cast, because converting a value outside float's range is
  // undefined; 1e39 stops here. The negated form refuses a NaN as well.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
    Fail(path, "the number is outside the range of a float");
  }
  return static_cast<float>(d);
}

// An array of `count` numbers (or, with `optional_last`, one fewer).
std::vector<float> ReadNumbers(const Json& v, const std::string& path, std::size_t count,
                               std::string_view expected, bool optional_last = false) {
  bool size_ok = v.is_array() && (v.size() == count || (optional_last && v.size() == count - 1));
  if (!size_ok) Fail(path, "expected " + std::string(expected));
  std::vector<float> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) Fail(path, "expected " + std::string(expected));
    out.push_back(ReadFloat(v[i], path));
  }
  return out;
}

Vector2 ReadVector2(const Json& v, const std::string& path) {
  auto n = ReadNumbers(v, path, 2, FieldKindDescription(FieldKind::Vector2));
  return {n[0], n[1]};
}

Vector3 ReadVector3(const Json& v, const std::string& path) {
  auto n = ReadNumbers(v, path, 3, FieldKindDescription(FieldKind::Vector3));
  return {n[0], n[1], n[2]};
}

Quaternion ReadRotation(const Json& v, const std::string& path) {
  auto n = ReadNumbers(v, path, 4, "an array of 4 numbers");
  Quaternion q{n[0], n[1], n[2], n[3]};
  // The squared length is compared, so a quaternion shorter than about 1e-6 is refused, as it
  // gives no usable direction to normalise.
  if (Quaternion::Dot(q, q) < 1e-12f) Fail(path, "expected a non-zero quaternion");
  return q;  // kept as written; the transform normalises it
}

// A reference found while reading, held until every node exists. It locates its slot by indices,
// because the node, component and field vectors may still grow and move their elements.
struct PendingRef {
  int node, component, field, element;  // element -1: a single reference
  std::string text;
  std::string path;
};

// Turns parsed JSON into Data in two steps: ReadNode walks the tree depth first and queues each
// non-null reference, then ResolveRef fills the queued slots, so a reference may name an object
// that comes later. Read moves the result out, so a Reader serves one document.
class Reader {
 public:
  explicit Reader(const ComponentRegistry& registry) : registry_(registry) {}

  std::shared_ptr<Data> Read(const Json& root) {
    ReadNode(root, "", -1, 0);
    for (const PendingRef& p : pending_) ResolveRef(p);
    return std::move(data_);
  }

 private:
  // The returned reference holds only until nodes grows by another entry, so it must not be kept
  // across a nested ReadNode.
  Node& At(int i) { return data_->nodes[static_cast<std::size_t>(i)]; }

  void ReadNode(const Json& j, const std::string& path, int parent, int depth) {
    if (!j.is_object()) Fail(path, "expected an object");
    if (data_->nodes.size() >= static_cast<std::size_t>(Prefab::kMaxObjects)) {
      Fail(path, "more than " + std::to_string(Prefab::kMaxObjects) + " objects");
    }
    // The index is taken before the children are read, so a parent's index is lower than that of
    // its descendants. Build depends on this order to find each parent already created.
    int index = static_cast<int>(data_->nodes.size());
    data_->nodes.emplace_back();
    At(index).parent = parent;
    At(index).path = path;
    if (parent >= 0) At(parent).children.push_back(index);
    // Children wait until the other keys are done, so this object's own faults are reported before
    // those of its descendants, wherever the key stands.
    const Json* children = nullptr;
    bool has_transform = false;
    for (const auto& [key, value] : j.items()) {
      std::string at = Join(path, key);
      Node& n = At(index);
      if (key == "name") {
        if (!value.is_string()) Fail(at, "expected a string");
        n.name = value.get<std::string>();
      } else if (key == "layer") {
        ReadLayer(value, at, n);
      } else if (key == "active") {
        if (!value.is_boolean()) Fail(at, "expected true or false");
        n.active = value.get<bool>();
      } else if (key == "transform" || key == "rectTransform") {
        if (has_transform) Fail(at, "an object has either a transform or a rectTransform");
        has_transform = true;
        // Set before ReadTransform, which chooses the accepted keys by it.
        n.rect = key == "rectTransform";
        ReadTransform(value, at, n);
      } else if (key == "components") {
        if (!value.is_array()) Fail(at, "expected an array");
        if (value.size() > static_cast<std::size_t>(Prefab::kMaxComponentsPerObject)) {
          Fail(at, "more than " + std::to_string(Prefab::kMaxComponentsPerObject) + " components");
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
          ReadComponent(value[i], Indexed(path, "components", i), index);
        }
      } else if (key == "children") {
        if (!value.is_array()) Fail(at, "expected an array");
        children = &value;
      } else {
        Fail(at, "unknown key");
      }
    }
    if (children == nullptr || children->empty()) return;
    // The root has depth 0. An object at depth 64 is accepted as long as its children list is
    // absent or empty.
    if (depth >= Prefab::kMaxDepth) {
      Fail(Join(path, "children"),
           "objects nested deeper than " + std::to_string(Prefab::kMaxDepth) + " levels");
    }
    for (std::size_t i = 0; i < children->size(); ++i) {
      ReadNode((*children)[i], Indexed(path, "children", i), index, depth + 1);
    }
  }

  static void ReadLayer(const Json& v, const std::string& path, Node& n) {
    if (v.is_number_integer()) {
      // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed number
      // would turn into -1. The range is settled before the narrowing to int.
      bool in_range = v.is_number_unsigned()
                          ? v.get<std::uint64_t>() < Layers::kCount
                          : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < Layers::kCount;
      if (!in_range) Fail(path, "expected a layer from 0 to 31");
      n.layer = v.get<int>();
    } else if (v.is_string() && !v.get<std::string>().empty()) {
      // An empty name is refused by the test above because an empty layer_name means that the
      // number in layer applies.
      n.layer_name = v.get<std::string>();
    } else {
      Fail(path, "expected a layer number or name");
    }
  }

  static void ReadTransform(const Json& j, const std::string& path, Node& n) {
    if (!j.is_object()) Fail(path, "expected an object");
    bool has_rotation = false;
    for (const auto& [key, value] : j.items()) {
      std::string at = Join(path, key);
      if (key == "euler" || key == "rotation") {
        // Both keys write n.rotation, so accepting the two together would let the one read later
        // win.
        if (has_rotation) Fail(at, "give either euler or rotation");
        has_rotation = true;
        n.rotation =
            key == "euler" ? Quaternion::Euler(ReadVector3(value, at)) : ReadRotation(value, at);
      } else if (key == "scale") {
        n.scale = ReadVector3(value, at);
      } else if (!n.rect && key == "position") {
        // Reached only for a plain transform; under rectTransform this key falls through to the
        // unknown-key error.
        n.position = ReadVector3(value, at);
      } else if (n.rect && key == "anchorMin") {
        n.anchor_min = ReadVector2(value, at);
      } else if (n.rect && key == "anchorMax") {
        n.anchor_max = ReadVector2(value, at);
      } else if (n.rect && key == "pivot") {
        n.pivot = ReadVector2(value, at);
      } else if (n.rect && key == "sizeDelta") {
        n.size_delta = ReadVector2(value, at);
      } else if (n.rect && key == "anchoredPosition") {
        auto p = ReadNumbers(value, at, 3, "an array of 2 or 3 numbers", true);
        n.anchored = {p[0], p[1]};
        // The depth of a rectangle lives in position.z, from where ApplyTransform and NodeJson
        // take it back; [10, 20] leaves it at 0.
        n.position.z = p.size() == 3 ? p[2] : 0.0f;
      } else {
        Fail(at, "unknown key");
      }
    }
  }

  void ReadComponent(const Json& j, const std::string& path, int node) {
    if (!j.is_object()) Fail(path, "expected an object");
    // Looked up ahead of the loop because the fields can be checked only once the type is known,
    // whatever the order of the keys.
    auto type_it = j.find("type");
    if (type_it == j.end()) Fail(path, "missing \"type\"");
    if (!type_it->is_string()) Fail(Join(path, "type"), "expected a string");
    std::string type = type_it->get<std::string>();
    const ComponentTypeInfo* info = registry_.Find(type);
    if (info == nullptr) {
      if (type == "Transform" || type == "RectTransform") {
        Fail(Join(path, "type"), "'" + type + "' is given by the object's transform key");
      }
      Fail(Join(path, "type"), "unknown component type '" + type + "'");
    }
    auto& list = At(node).components;
    if (!info->allow_multiple) {
      for (const StoredComponent& earlier : list) {
        if (earlier.type == info) {
          Fail(Join(path, "type"),
               "an object holds at most one " + type + ", and " + earlier.path + " is one already");
        }
      }
    }
    int component = static_cast<int>(list.size());
    // Stored before its fields are read, enabled by default; the index taken above then stays
    // valid for the references queued below.
    list.push_back({info, path, true, {}});
    for (const auto& [key, value] : j.items()) {
      std::string at = Join(path, key);
      if (key == "type") continue;
      if (key == "enabled") {
        if (!value.is_boolean()) Fail(at, "expected true or false");
        At(node).components.back().enabled = value.get<bool>();
        continue;
      }
      const FieldInfo* field = info->FindField(key);
      if (field == nullptr) Fail(at, type + " has no field '" + key + "'");
      auto& fields = At(node).components.back().fields;
      int field_index = static_cast<int>(fields.size());
      // The slot goes in with a placeholder value so that its index is fixed before ReadValue
      // queues a reference to it. ReadValue adds only to pending_, which keeps the fields
      // reference valid.
      fields.push_back({field, false});
      fields.back().value = ReadValue(value, *field, at, node, component, field_index);
    }
  }

  // Checks one value against the field's kind and returns it in stored form. References come back
  // as placeholders and are queued with their location for ResolveRef; the other kinds are final.
  Stored ReadValue(const Json& v, const FieldInfo& f, const std::string& path, int node,
                   int component, int field) {
    auto expected = [&] { Fail(path, "expected " + std::string(FieldKindDescription(f.kind))); };
    switch (f.kind) {
      case FieldKind::Bool:
        if (!v.is_boolean()) expected();
        return v.get<bool>();
      case FieldKind::Int: {
        if (!v.is_number_integer()) expected();
        bool in_range;
        std::int64_t n = 0;
        if (v.is_number_unsigned()) {
          auto u = v.get<std::uint64_t>();
          in_range = u <= static_cast<std::uint64_t>(f.max);
          n = in_range ? static_cast<std::int64_t>(u) : 0;
        } else {
          n = v.get<std::int64_t>();
          in_range = n >= f.min && n <= f.max;
        }
        if (!in_range) {
          Fail(path, "expected an integer from " + std::to_string(f.min) + " to " +
                         std::to_string(f.max));
        }
        return n;
      }
      case FieldKind::Float: {
        if (!v.is_number()) expected();
        // Rounds to float at once, so 0.1 is held as the double 0.10000000149011612, the value a
        // float really has; FloatJson shortens it again on writing.
        if (f.single_precision) return static_cast<double>(ReadFloat(v, path));
        double d = v.get<double>();
        if (!std::isfinite(d)) Fail(path, "expected a finite number");
        return d;
      }
      case FieldKind::String:
        if (!v.is_string()) expected();
        return v.get<std::string>();
      case FieldKind::Vector2:
        return ReadVector2(v, path);
      case FieldKind::Vector3:
        return ReadVector3(v, path);
      case FieldKind::Color: {
        auto c = ReadNumbers(v, path, 4, FieldKindDescription(FieldKind::Color), true);
        return Color{c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
      }
      case FieldKind::Enum: {
        // An option may be given by name or by number. The pointer stays null for other types of
        // input and for an unsigned number too large for a signed 64-bit one, and the error then
        // lists the names.
        const EnumOption* option = nullptr;
        if (v.is_string()) option = f.FindOption(v.get_ref<const std::string&>());
        if (v.is_number_integer() && !v.is_number_unsigned()) {
          option = f.FindOption(v.get<std::int64_t>());
        } else if (v.is_number_unsigned() &&
                   v.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
          option = f.FindOption(static_cast<std::int64_t>(v.get<std::uint64_t>()));
        }
        if (option == nullptr) {
          std::string names;
          for (const EnumOption& o : f.options) names += (names.empty() ? "" : ", ") + o.name;
          Fail(path, "expected one of " + names);
        }
        return option->value;
      }
      case FieldKind::Reference:
        if (v.is_null()) return NodeRef{};
        if (!v.is_string()) expected();
        pending_.push_back({node, component, field, -1, v.get<std::string>(), path});
        return NodeRef{};
      case FieldKind::ReferenceList: {
        if (!v.is_array()) expected();
        // Sized up front so that null entries keep their place: ["A", null, "B"] queues elements 0
        // and 2 and leaves 1 at its default.
        std::vector<NodeRef> refs(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
          std::string at = path + "[" + std::to_string(i) + "]";
          if (v[i].is_null()) continue;
          if (!v[i].is_string()) Fail(at, "expected an object path or null");
          pending_.push_back(
              {node, component, field, static_cast<int>(i), v[i].get<std::string>(), at});
        }
        return refs;
      }
    }
    expected();
    return false;
  }

  void ResolveRef(const PendingRef& p) {
    int target = FindNode(p.text);
    if (target < 0) Fail(p.path, "no object of the prefab at '" + p.text + "'");
    Stored& value = At(p.node)
                        .components[static_cast<std::size_t>(p.component)]
                        .fields[static_cast<std::size_t>(p.field)]
                        .value;
    if (p.element < 0) {
      value = NodeRef{target};
    } else {
      std::get<std::vector<NodeRef>>(value)[static_cast<std::size_t>(p.element)] = NodeRef{target};
    }
  }

  // The node at a path from the root ("" is the root); -1 if none.
  int FindNode(std::string_view path) {
    // Walks down one segment at a time: "Panel/#1" finds the root's first child named Panel, then
    // its second child.
    int at = 0;
    while (!path.empty()) {
      std::size_t slash = path.find('/');
      std::string_view segment = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
      // Refuses empty segments and a trailing slash, so "/A", "A//B" and "A/" match nothing.
      if (segment.empty() || (slash != std::string_view::npos && path.empty())) return -1;
      const std::vector<int>& children = At(at).children;
      int next = -1;
      if (segment.front() == '#') {
        std::size_t n = 0;
        // At most eight digits count, so n cannot overflow for an accepted segment. For a refused
        // one n may wrap, which does no harm: it is unsigned and goes unused.
        bool digits = segment.size() > 1 && segment.size() < 10;
        for (char ch : segment.substr(1)) {
          digits = digits && ch >= '0' && ch <= '9';
          n = n * 10 + static_cast<std::size_t>(ch - '0');
        }
        if (digits && n < children.size()) next = children[n];
      } else {
        // The first match wins, so later siblings of the same name are reachable only as #n.
        for (int child : children) {
          if (At(child).name == segment) {
            next = child;
            break;
          }
        }
      }
      if (next < 0) return -1;
      at = next;
    }
    return at;
  }

  const ComponentRegistry& registry_;
  std::shared_ptr<Data> data_ = std::make_shared<Data>();
  std::vector<PendingRef> pending_;
};

// ---- building ----------------------------------------------------------------------------

FieldValue ToFieldValue(const Stored& v, const std::vector<GameObject*>& objects) {
  // Turns a node index into the built object, and a negative index into null. The entry must
  // already be filled, which is why Build passes references only in its second loop.
  auto object = [&](NodeRef r) {
    return r.node < 0 ? nullptr : objects[static_cast<std::size_t>(r.node)];
  };
  return std::visit(
      [&](const auto& x) -> FieldValue {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, NodeRef>) {
          return object(x);
        } else if constexpr (std::is_same_v<X, std::vector<NodeRef>>) {
          std::vector<GameObject*> list;
          list.reserve(x.size());
          for (NodeRef r : x) list.push_back(object(r));
          return list;
        } else {
          return x;
        }
      },
      v);
}

void ApplyTransform(GameObject& go, const Node& n) {
  if (n.rect) {
    auto* rect = go.AddComponent<RectTransform>();
    rect->SetAnchorMin(n.anchor_min);
    rect->SetAnchorMax(n.anchor_max);
    rect->SetPivot(n.pivot);
    rect->SetSizeDelta(n.size_delta);
    rect->SetAnchoredPosition3D(Vector3::FromVector2(n.anchored, n.position.z));
    rect->SetLocalRotation(n.rotation);
    rect->SetLocalScale(n.scale);
  } else {
    Transform& t = go.GetTransform();
    t.SetLocalPosition(n.position);
    t.SetLocalRotation(n.rotation);
    t.SetLocalScale(n.scale);
  }
}

// Builds every object, inactive under the root, then sets the references once all exist.
// `where` follows the value being applied, for the message of a refused one.
void Build(const Data& data, Scene& scene, GameObject& root, const std::vector<int>& layers,
           std::string& where) {
  // Both lists run parallel to data.nodes, and added[i][k] is the component built from
  // components[k]; the second loop relies on that match.
  std::vector<GameObject*> objects(data.nodes.size());
  std::vector<std::vector<Component*>> added(data.nodes.size());
  for (std::size_t i = 0; i < data.nodes.size(); ++i) {
    const Node& n = data.nodes[i];
    where = n.path;
    GameObject& go =
        i == 0 ? root : scene.CreateGameObject(n.name, objects[static_cast<std::size_t>(n.parent)]);
    objects[i] = &go;
    go.SetLayer(layers[i]);
    // The root is left inactive whatever its flag says; Instantiate activates it once the build
    // has succeeded.
    if (i != 0) go.SetActive(n.active);
    where = Join(n.path, n.rect ? "rectTransform" : "transform");
    ApplyTransform(go, n);
    for (const StoredComponent& c : n.components) {
      where = c.path;
      Component* component = c.type->add(go);
      if (component == nullptr) throw InvalidOperationError("the component was destroyed");
      added[i].push_back(component);
      component->SetEnabled(c.enabled);
      for (const StoredField& f : c.fields) {
        // A reference may point to an object not yet built, or to one whose components are not yet
        // added, so it waits for the second loop.
        if (IsReference(f.info->kind)) continue;
        where = Join(c.path, f.info->name);
        f.info->set(*component, ToFieldValue(f.value, objects));
      }
    }
  }
  for (std::size_t i = 0; i < data.nodes.size(); ++i) {
    const auto& components = data.nodes[i].components;
    for (std::size_t k = 0; k < components.size(); ++k) {
      for (const StoredField& f : components[k].fields) {
        if (!IsReference(f.info->kind)) continue;
        where = Join(components[k].path, f.info->name);
        f.info->set(*added[i][k], ToFieldValue(f.value, objects));
      }
    }
  }
}
}  // namespace

Prefab Prefab::Parse(std::string_view text, const ComponentRegistry& registry) {
  // The size and nesting limits come first, so the parser never works on text beyond them.
  if (text.size() > kMaxTextBytes) {
    Fail("", "the document is larger than " + std::to_string(kMaxTextBytes) + " bytes");
  }
  CheckNesting(text);
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    std::string message = e.what();
    // The library's messages open with an id such as "[json.exception.parse_error.101] "; it is
    // cut off after the first "] " and the rest is kept.
    std::size_t bracket = message.find("] ");
    if (!message.empty() && message.front() == '[' && bracket != std::string::npos)
      message.erase(0, bracket + 2);
    Fail("", "malformed JSON: " + message);
  }
  Reader reader(registry);
  return Prefab(reader.Read(root));
}

Prefab Prefab::Parse(std::string_view text) { return Parse(text, ComponentRegistry::Global()); }

// Works in stages: resolve layer names, create an inactive root, Build the tree under it, then
// activate. Build keeps where up to date so that a failure can be reported at its place in the
// document.
GameObject& Prefab::Instantiate(Scene& scene, GameObject* parent) const {
  const auto& nodes = data_->nodes;
  // Layer names first: a missing one fails before anything exists.
  std::vector<int> layers(nodes.size());
  const Layers& names = scene.GetEngine().GetLayers();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    layers[i] = n.layer;
    if (n.layer_name.empty()) continue;
    layers[i] = names.NameToLayer(n.layer_name);
    if (layers[i] < 0) Fail(Join(n.path, "layer"), "no layer is named '" + n.layer_name + "'");
  }
  GameObject& root = scene.CreateGameObject(nodes[0].name, parent);
  // Tells the handler whether the root still exists; without it a root destroyed during the build
  // would be destroyed again through a dangling reference.
  LifeRef life = root.Life();
  root.SetActive(false);
  std::string where;
  try {
    Build(*data_, scene, root, layers, where);
  } catch (...) {
    // Nothing woke (the tree is inactive), so tearing it down runs no component code.
    try {
      // A failure of the teardown itself is swallowed, so the error that stopped the build is the
      // one that reaches the caller.
      if (life.Alive()) scene.DestroyImmediate(&root);
    } catch (...) {
    }
    // Rethrows the build error to sort it by type. A FormatError keeps its message, another Error
    // gets the path in where, and anything else, such as std::bad_alloc, passes through as it is.
    try {
      throw;
    } catch (const FormatError&) {
      throw;
    } catch (const Error& e) {
      Fail(where, e.what());
    }
  }
  if (nodes[0].active) root.SetActive(true);
  return root;
}

// Node 0 exists in every prefab: Parse and Capture both store the root first or throw.
const std::string& Prefab::RootName() const { return data_->nodes[0].name; }

std::size_t Prefab::ObjectCount() const { return data_->nodes.size(); }

}  // namespace ruvo::engine
