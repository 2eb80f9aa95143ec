// Capturing a live tree as a prefab, and writing a prefab as JSON.
#include <charconv>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/prefab_data.h"
#include "engine/ui/rect_transform.h"

namespace ruvo::engine {

using namespace prefab_data;

namespace {

// The shortest decimal that reads back as `f` ("0.1", not the widened 0.10000000149011612);
// reading it as a double and narrowing gives `f` again.
Json FloatJson(float f) {
  // The shortest form of a float takes well under 32 characters, so to_chars has room for any
  // value.
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, f);
  double d = 0.0;
  std::from_chars(text, written.ptr, d);
  return d;
}

Json ArrayOf(Vector2 v) { return Json::array({FloatJson(v.x), FloatJson(v.y)}); }
Json ArrayOf(Vector3 v) { return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }
Json ArrayOf(Quaternion q) {
  return Json::array({FloatJson(q.x), FloatJson(q.y), FloatJson(q.z), FloatJson(q.w)});
}
Json ArrayOf(Color c) {
  return Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
}

// Records a live tree as Data in two passes. Visit lists the objects depth first, parents before
// children, and gives each an index; ReadComponents then reads the fields and turns object
// pointers into these indices. Capture moves the result out, so a Capturer serves one tree.
class Capturer {
 public:
  explicit Capturer(const ComponentRegistry& registry) : registry_(registry) {}

  std::shared_ptr<Data> Capture(const GameObject& root) {
    Visit(root, -1, "", 0);
    // Starts only once every object has its index; otherwise a reference to an object later in the
    // tree would be stored as null.
    for (std::size_t i = 0; i < objects_.size(); ++i) ReadComponents(i);
    return std::move(data_);
  }

 private:
  void Visit(const GameObject& go, int parent, const std::string& path, int depth) {
    // The same limits as in Reader, so a captured tree keeps to the depth and object count that
    // Parse accepts: depth 64 passes, 65 throws.
    if (depth > Prefab::kMaxDepth) {
      throw InvalidOperationError("Capture: '" + go.Name() + "' is nested deeper than " +
                                  std::to_string(Prefab::kMaxDepth) + " levels");
    }
    if (objects_.size() >= static_cast<std::size_t>(Prefab::kMaxObjects)) {
      throw InvalidOperationError("Capture: the tree has more than " +
                                  std::to_string(Prefab::kMaxObjects) + " objects");
    }
    // objects_ and data_->nodes both gain one entry per visit, so one index serves both, and
    // index_of_ leads from an object back to it.
    int index = static_cast<int>(objects_.size());
    objects_.push_back(&go);
    index_of_.emplace(&go, index);
    Node n;
    n.name = go.Name();
    n.path = path;
    n.parent = parent;
    n.layer = go.Layer();
    n.active = go.ActiveSelf();
    const Transform& t = go.GetTransform();
    n.rotation = t.LocalRotation();
    n.scale = t.LocalScale();
    n.position = t.LocalPosition();
    // The position was read above for both kinds; for a rectangle only its z is used later, as the
    // third number of anchoredPosition.
    if (const auto* rect = dynamic_cast<const RectTransform*>(&t)) {
      n.rect = true;
      n.anchor_min = rect->AnchorMin();
      n.anchor_max = rect->AnchorMax();
      n.pivot = rect->Pivot();
      n.anchored = rect->AnchoredPosition();
      n.size_delta = rect->SizeDelta();
    }
    data_->nodes.push_back(std::move(n));
    if (parent >= 0) data_->nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    // Counts the children that stay, so paths match the written document: if child 0 is marked for
    // destruction, child 1 becomes children[0].
    std::size_t kept = 0;
    for (int i = 0, count = t.ChildCount(); i < count; ++i) {
      const GameObject& child = t.GetChild(i).GetGameObject();
      // Skipping before the call leaves out the whole subtree, and references into it come out
      // null.
      if (child.IsMarkedForDestroy()) continue;
      Visit(child, index, Indexed(path, "children", kept++), depth + 1);
    }
  }

  void ReadComponents(std::size_t index) {
    const GameObject& go = *objects_[index];
    std::vector<StoredComponent> components;
    for (const Component* c : go.GetAllComponents()) {
      // The transform, plain or RectTransform, is already held in the node's own members and gets
      // no component entry.
      if (dynamic_cast<const Transform*>(c) != nullptr) continue;
      // Looked up by the exact runtime type, so an unregistered subclass of a registered component
      // is refused instead of being saved as its base.
      const ComponentTypeInfo* info = registry_.Find(std::type_index(typeid(*c)));
      if (info == nullptr) {
        throw InvalidOperationError("Capture: the " + detail::ShortTypeName(typeid(*c)) + " on '" +
                                    go.Name() + "' is not a registered type");
      }
      // Parse refuses a second such component, so it is caught here before it can reach a
      // document.
      if (!info->allow_multiple) {
        for (const StoredComponent& earlier : components) {
          if (earlier.type == info) {
            throw InvalidOperationError("Capture: '" + go.Name() + "' holds more than one " +
                                        info->name);
          }
        }
      }
      if (components.size() >= static_cast<std::size_t>(Prefab::kMaxComponentsPerObject)) {
        throw InvalidOperationError("Capture: '" + go.Name() + "' has more than " +
                                    std::to_string(Prefab::kMaxComponentsPerObject) +
                                    " components");
      }
      StoredComponent sc{info,
                         Indexed(data_->nodes[index].path, "components", components.size()),
                         c->Enabled(),
                         {}};
      // Each entry points at the registry's own FieldInfo, so the registry must outlive the
      // prefab. Reference values become node indices here.
      for (const FieldInfo& f : info->fields) sc.fields.push_back({&f, ToStored(f.get(*c))});
      components.push_back(std::move(sc));
    }
    data_->nodes[index].components = std::move(components);
  }

  NodeRef RefTo(const GameObject* go) const {
    // A null pointer is not in the map either, so null and outside objects both give -1.
    auto it = index_of_.find(go);
    return NodeRef{it != index_of_.end() ? it->second : -1};
  }

  Stored ToStored(const FieldValue& v) const {
    return std::visit(
        [&](const auto& x) -> Stored {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, GameObject*>) {
            return RefTo(x);
          } else if constexpr (std::is_same_v<X, std::vector<GameObject*>>) {
            std::vector<NodeRef> refs;
            for (const GameObject* go : x) refs.push_back(RefTo(go));
            return refs;
          } else {
            return x;
          }
        },
        v);
  }

  const ComponentRegistry& registry_;
  std::shared_ptr<Data> data_ = std::make_shared<Data>();
  std::vector<const GameObject*> objects_;
  std::unordered_map<const GameObject*, int> index_of_;
};

// The reference path of node `i`: names where they are unique among the siblings, "#n"
// where they are not (or could not be read back as a name).
std::string PathOf(const Data& data, int i) {
  std::vector<std::string> segments;
  // Climbs to the root, whose parent is -1, collecting segments from last to first; the root
  // itself yields the empty path.
  for (int at = i; data.nodes[static_cast<std::size_t>(at)].parent >= 0;
       at = data.nodes[static_cast<std::size_t>(at)].parent) {
    const Node& n = data.nodes[static_cast<std::size_t>(at)];
    const auto& siblings = data.nodes[static_cast<std::size_t>(n.parent)].children;
    std::size_t position = 0;
    // The node counts itself, so 1 means the name is unique.
    int same_name = 0;
    for (std::size_t k = 0; k < siblings.size(); ++k) {
      if (siblings[k] == at) position = k;
      if (data.nodes[static_cast<std::size_t>(siblings[k])].name == n.name) ++same_name;
    }
    // Mirrors how FindNode reads a segment: a leading # means a position and a slash splits.
    // Siblings Row, Row and A/B are written as #0, #1 and #2.
    bool by_name = same_name == 1 && !n.name.empty() && n.name.front() != '#' &&
                   n.name.find('/') == std::string::npos;
    segments.push_back(by_name ? n.name : "#" + std::to_string(position));
  }
  std::string path;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += *it;
  }
  return path;
}

Json ValueJson(const Data& data, const FieldInfo& f, const Stored& v) {
  auto ref = [&](NodeRef r) { return r.node < 0 ? Json(nullptr) : Json(PathOf(data, r.node)); };
  return std::visit(
      [&](const auto& x) -> Json {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, NodeRef>) {
          return ref(x);
        } else if constexpr (std::is_same_v<X, std::vector<NodeRef>>) {
          Json list = Json::array();
          for (NodeRef r : x) list.push_back(ref(r));
          return list;
        } else if constexpr (std::is_same_v<X, std::int64_t>) {
          // Enum and Int values share std::int64_t in storage, so the field's kind decides whether
          // an option name is written.
          if (f.kind == FieldKind::Enum) {
            if (const EnumOption* o = f.FindOption(x)) return o->name;
          }
          return x;
        } else if constexpr (std::is_same_v<X, double>) {
          // Narrowing first lets FloatJson write the short form: 0.10000000149011612 becomes 0.1.
          return f.single_precision ? FloatJson(static_cast<float>(x)) : Json(x);
        } else if constexpr (std::is_same_v<X, Vector2> || std::is_same_v<X, Vector3> ||
                             std::is_same_v<X, Color>) {
          return ArrayOf(x);
        } else {
          return x;
        }
      },
      v);
}

Json NodeJson(const Data& data, int i) {
  const Node& n = data.nodes[static_cast<std::size_t>(i)];
  Json j = Json::object();
  j["name"] = n.name;
  if (n.layer_name.empty()) {
    j["layer"] = n.layer;
  } else {
    j["layer"] = n.layer_name;
  }
  j["active"] = n.active;
  Json t = Json::object();
  // ReadTransform accepts these keys only under rectTransform and position only under transform,
  // so the kind picks the set.
  if (n.rect) {
    t["anchorMin"] = ArrayOf(n.anchor_min);
    t["anchorMax"] = ArrayOf(n.anchor_max);
    t["pivot"] = ArrayOf(n.pivot);
    t["anchoredPosition"] = ArrayOf(Vector3::FromVector2(n.anchored, n.position.z));
    t["sizeDelta"] = ArrayOf(n.size_delta);
  } else {
    t["position"] = ArrayOf(n.position);
  }
  // The stored quaternion is written as it is, with no trip through Euler angles; euler must not
  // be added beside it, as the reader refuses both together.
  t["rotation"] = ArrayOf(n.rotation);
  t["scale"] = ArrayOf(n.scale);
  j[n.rect ? "rectTransform" : "transform"] = std::move(t);
  if (!n.components.empty()) {
    Json list = Json::array();
    for (const StoredComponent& c : n.components) {
      Json cj = Json::object();
      cj["type"] = c.type->name;
      cj["enabled"] = c.enabled;
      for (const StoredField& f : c.fields) cj[f.info->name] = ValueJson(data, *f.info, f.value);
      list.push_back(std::move(cj));
    }
    j["components"] = std::move(list);
  }
  if (!n.children.empty()) {
    Json list = Json::array();
    // The recursion is bounded, since Reader and Capturer both refuse trees deeper than kMaxDepth.
    for (int child : n.children) list.push_back(NodeJson(data, child));
    j["children"] = std::move(list);
  }
  return j;
}

}  // namespace

Prefab Prefab::Capture(const GameObject& root, const ComponentRegistry& registry) {
  Capturer capturer(registry);
  return Prefab(capturer.Capture(root));
}

Prefab Prefab::Capture(const GameObject& root) {
  return Capture(root, ComponentRegistry::Global());
}

std::string Prefab::ToJson(int indent) const {
  try {
    // Starts at node 0, the root. Any negative indent becomes -1, which dump takes as a request
    // for one line.
    return NodeJson(*data_, 0).dump(indent < 0 ? -1 : indent);
  } catch (const Json::exception& e) {
    // Strings are written as UTF-8; a name that is not cannot be saved faithfully.
    throw InvalidOperationError(std::string("the prefab cannot be written as JSON: ") + e.what());
  }
}

}  // namespace ruvo::engine
