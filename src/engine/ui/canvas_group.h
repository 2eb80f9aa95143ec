#pragma once
// Opacity and input switches for a whole subtree of UI elements. Groups multiply down the
// hierarchy: an element's alpha is the product of every enabled group on its object and its
// ancestors, up to and including the first group that ignores its parents; interactable and
// blocksRaycasts hold only when every such group allows them.
#include "engine/component.h"

namespace ruvo::engine {

class ComponentRegistry;
class GameObject;

class CanvasGroup : public Component {
 public:
  CanvasGroup();
  ~CanvasGroup() override;

  /// The group's own opacity, 0 to 1; 1 by default.
  float Alpha() const { return alpha_; }
  /// Sets the opacity clamped to [0, 1]; NaN raises ArgumentError.
  void SetAlpha(float alpha);
  /// True when elements below may take input; true by default.
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool value) { interactable_ = value; }
  /// True when elements below catch ray casts; true by default.
  bool BlocksRaycasts() const { return blocks_raycasts_; }
  void SetBlocksRaycasts(bool value) { blocks_raycasts_ = value; }
  /// True when groups above this one are not taken into account; false by default.
  bool IgnoreParentGroups() const { return ignore_parent_groups_; }
  void SetIgnoreParentGroups(bool value) { ignore_parent_groups_ = value; }

  /// The opacity elements on `go` are drawn with (1 without groups).
  static float GroupAlpha(const GameObject& go);
  /// True unless a group in effect on `go` is not interactable.
  static bool GroupInteractable(const GameObject& go);
  /// True unless a group in effect on `go` lets ray casts through.
  static bool GroupBlocksRaycasts(const GameObject& go);

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_groups_ = false;
};

}  // namespace ruvo::engine
