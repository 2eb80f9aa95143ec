#pragma once
// A prefab: a tree of game objects described as JSON, parsed and checked once, then built into
// a scene as often as needed. The document is the root object:
//
//   {
//     "name": "LoadingForm",            text; "GameObject" when absent
//     "layer": "UI",                    0..31 or a layer name of the engine; 0 when absent
//     "active": true,                   the object's own flag; true when absent
//     "transform": {                    a plain transform (all keys optional):
//       "position": [x, y, z], "euler": [x, y, z] | "rotation": [x, y, z, w], "scale": [x, y, z]
//     },
//     "rectTransform": {                or a UI rectangle (all keys optional):
//       "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//       "anchoredPosition": [x, y] | [x, y, z], "sizeDelta": [x, y],
//       "euler" | "rotation", "scale"
//     },
//     "components": [                   by registered type name, in order
//       { "type": "Image", "enabled": true, "imageType": "Filled", "fillAmount": 0.5 }
//     ],
//     "children": [ { ...the same shape... } ]
//   }
//
// Component fields are those the ComponentRegistry lists for the type; a reference field holds
// the path of an object of the same prefab from its root ("" for the root, "Panel/Title"), or
// null. A path segment "#n" names the n-th child (0-based), for siblings that share a name;
// Capture writes it where a name is ambiguous. Unknown keys are errors, so typos are caught.
// A type registered as one per object (a canvas, a form) appears at most once in a list.
//
// Caps, so outside documents cannot exhaust the host: kMaxTextBytes of text, JSON nested at
// most kMaxJsonNesting deep, objects nested at most kMaxDepth below the root, at most
// kMaxObjects objects and kMaxComponentsPerObject components on one object.
//
// Every fault is a FormatError that starts with the path of the faulty value in the document
// ("children[2].components[0].fillAmount: expected a number"). Instantiate checks what only
// the engine knows (layer names, component references, setter limits) and leaves nothing of a
// failed build in the scene.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ruvo::engine {

class ComponentRegistry;
class GameObject;
class Scene;
namespace prefab_data {
struct Data;
}

class Prefab {
 public:
  static constexpr std::size_t kMaxTextBytes = 16u << 20;
  static constexpr int kMaxJsonNesting = 256;
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxObjects = 10000;
  static constexpr int kMaxComponentsPerObject = 64;

  /// Parses and checks a document against `registry` (which must outlive the prefab);
  /// FormatError naming the first fault.
  static Prefab Parse(std::string_view text, const ComponentRegistry& registry);
  /// Parses against the global registry.
  static Prefab Parse(std::string_view text);
  /// Describes `root` and its descendants as they are now (objects marked for destruction
  /// left out). References to objects outside the tree become null. InvalidOperationError
  /// for a component type the registry does not know, or a tree beyond the caps.
  static Prefab Capture(const GameObject& root, const ComponentRegistry& registry);
  /// Captures with the global registry.
  static Prefab Capture(const GameObject& root);

  /// The document text; `indent` < 0 writes it on one line.
  std::string ToJson(int indent = 2) const;
  /// Builds the tree as the last child of `parent` (a root when null), keeping the local
  /// placements of the document. The root is built inactive and activated last, so each
  /// component's Awake runs once, with the whole tree in place. FormatError (with nothing
  /// left in the scene) for an unknown layer name, a reference to an object without the
  /// needed component or a value a component refuses; errors of `parent` pass unchanged.
  GameObject& Instantiate(Scene& scene, GameObject* parent = nullptr) const;

  /// Name of the root object.
  const std::string& RootName() const;
  /// Number of objects in the tree.
  std::size_t ObjectCount() const;

 private:
  explicit Prefab(std::shared_ptr<const prefab_data::Data> data) : data_(std::move(data)) {}

  std::shared_ptr<const prefab_data::Data> data_;  // immutable, shared by copies
};

}  // namespace ruvo::engine
