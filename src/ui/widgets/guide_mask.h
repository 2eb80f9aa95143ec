#pragma once
// The tutorial mask: a graphic covering its rectangle that catches every touch except those
// inside a hole, through which they reach what lies below. Play places the hole (the target
// area) over a target rectangle and a second rectangle (a button) exactly like it; the mesh is
// a frame of eight triangles around the hole. Once a frame, after the updates, the hole follows
// the current target's bounds and the mesh is rebuilt when they changed. Close ends the guide
// and calls the action given to Play; the mask stays active until the script hides it.
#include <functional>

#include "engine/math/vector2.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
}  // namespace ruvo::engine

namespace ruvo::ui {

class GuideMask : public engine::Graphic, public engine::RaycastFilter {
 public:
  using Action = std::function<void()>;

  GuideMask();
  ~GuideMask() override;

  /// Shows the guide on `target` and keeps `action` for Close (see the header comment). A
  /// target that cannot be mapped into the mask skips the guide: the action is called at once.
  /// A null target, or a mask without a target area, raises NullReferenceError and changes
  /// nothing.
  void Play(engine::RectTransform* target, Action action);
  /// Ends the guide: clears the target and calls the action, if one is set.
  void Close();
  /// False inside the target area (seen through `eventCamera`), true everywhere else.
  bool IsRaycastLocationValid(engine::Vector2 screenPoint,
                              const engine::Camera* eventCamera) const override;
  /// Takes the current target's bounds as the hole, marking the mesh when they changed.
  void RefreshHole();

  /// The hole's rectangle; null when none is set or it was destroyed.
  engine::RectTransform* TargetArea() const { return mTargetArea.Get(); }
  void SetTargetArea(engine::RectTransform* rect) { mTargetArea = rect; }
  /// The rectangle placed like the hole; null when none is set or it was destroyed.
  engine::RectTransform* ButtonRect() const { return mButton.Get(); }
  void SetButtonRect(engine::RectTransform* rect) { mButton = rect; }
  /// The rectangle that cuts the hole; null when no guide is shown.
  engine::RectTransform* Target() const { return mTarget.Get(); }
  /// The hole's lower-left corner in the mask's local space, as last drawn.
  engine::Vector2 TargetMin() const { return mTargetMin; }
  /// The hole's upper-right corner in the mask's local space, as last drawn.
  engine::Vector2 TargetMax() const { return mTargetMax; }
  /// The action Close calls; empty for none.
  const Action& GetAction() const { return mAction; }
  void SetAction(Action action) { mAction = std::move(action); }

  /// The mask's outer corners and the hole's other corners, from its last mesh.
  engine::Vector2 MaskRectLeftTop() const { return _maskRectLeftTop; }
  engine::Vector2 MaskRectLeftBottom() const { return _maskRectLeftBottom; }
  engine::Vector2 MaskRectRightTop() const { return _maskRectRightTop; }
  engine::Vector2 MaskRectRightBottom() const { return _maskRectRightBottom; }
  engine::Vector2 TargetRectLeftTop() const { return _targetRectLeftTop; }
  engine::Vector2 TargetRectRightBottom() const { return _targetRectRightBottom; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  Ruvo::detail::ObjectRef<engine::RectTransform> mTargetArea;
  Ruvo::detail::ObjectRef<engine::RectTransform> mButton;
  Ruvo::detail::ObjectRef<engine::RectTransform> mTarget;
  engine::Vector2 mTargetMin;
  engine::Vector2 mTargetMax;
  Action mAction;
  engine::Vector2 _maskRectLeftTop;
  engine::Vector2 _maskRectLeftBottom;
  engine::Vector2 _maskRectRightTop;
  engine::Vector2 _maskRectRightBottom;
  engine::Vector2 _targetRectLeftTop;
  engine::Vector2 _targetRectRightBottom;
};

}  // namespace ruvo::ui
