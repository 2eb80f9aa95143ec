/*
 * Maps a target rectangle from world to screen to the mask's local space, and keeps an opening in
 * the mask's mesh around it. Play puts the area and the button there and makes the area the
 * tracked rectangle. RefreshHole turns that rectangle into mTargetMin and mTargetMax and, when
 * they change, marks the graphic dirty so that OnPopulateMesh builds the frame from the same two
 * corners. Touch filtering tests the area itself, not these corners.
 */
#include "ui/widgets/guide_mask.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "framework/log/log.h"
#include "ui/game_data_component.h"
#include "ui/service_lookup.h"

namespace ruvo::ui {

using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

GuideMask::GuideMask() = default;

GuideMask::~GuideMask() = default;

void GuideMask::Awake() {
  if (mTargetArea.Get() == nullptr) framework::Log::Error("Target Area is null");
  if (!mAction) mTarget = nullptr;
}

// Releases whatever the action had captured.
void GuideMask::OnDestroy() { mAction = nullptr; }

void GuideMask::LateUpdate() { RefreshHole(); }

// Both checks come before the first write, so a throw leaves the earlier action and the active
// state as they were.
void GuideMask::Play(RectTransform* target, Action action) {
  if (target == nullptr) throw NullReferenceError("GuideMask.Play: the target is nil");
  RectTransform* area = mTargetArea.Get();
  if (area == nullptr) throw NullReferenceError("GuideMask.Play: Target Area is null");
  mAction = std::move(action);
  GetGameObject().SetActive(true);
  RectTransform* button = mButton.Get();
  if (button != nullptr) button->GetGameObject().SetActive(true);

  const Ruvo::GameDataComponent* gameData = Ruvo::detail::ServiceOr(Ruvo::Game::GameData());
  const engine::Camera* camera = gameData != nullptr ? gameData->GetUICamera() : nullptr;
  Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, target->Position());
  const RectTransform* own = GetRectTransform();
  std::optional<Vector2> local;
  if (own != nullptr) {
    local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*own, screen, camera);
  }
  // mTarget is cleared before the action runs, so an action that calls Play again keeps the target
  // it sets. Running a copy lets that inner Play replace mAction meanwhile.
  if (!local) {
    mTarget = nullptr;
    if (Action fn = mAction) fn();
    return;
  }

  // Read by value before any resizing, so a target that is itself the area or the button still
  // gives its original size.
  const engine::Rect size = target->GetRect();
  auto place = [&](RectTransform& rect) {
    rect.SetAnchoredPosition(*local);
    rect.SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, size.width);
    rect.SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, size.height);
  };
  // Copies the target's depth as well; place then sets x and y to the mapped point.
  area->SetAnchoredPosition3D(target->AnchoredPosition3D());
  place(*area);
  if (button != nullptr) place(*button);
  area->ForceUpdateRectTransforms();
  // From here the hole follows the area, not the rectangle passed in, so a later move of the
  // target leaves the hole where it is.
  mTarget = area;
  RefreshHole();
}

void GuideMask::Close() {
  mTarget = nullptr;
  if (Action fn = mAction) fn();
}

bool GuideMask::IsRaycastLocationValid(Vector2 screenPoint,
                                       const engine::Camera* eventCamera) const {
  const RectTransform* area = mTargetArea.Get();
  if (area == nullptr) return true;
  return !RectTransformUtility::RectangleContainsScreenPoint(*area, screenPoint, eventCamera);
}

void GuideMask::RefreshHole() {
  Vector2 min;
  Vector2 max;
  const RectTransform* target = mTarget.Get();
  if (target != nullptr && target->GetGameObject().ActiveInHierarchy() && HasGameObject()) {
    const std::array<Vector3, 4> corners = target->GetWorldCorners();
    Vector3 first = GetTransform().InverseTransformPoint(corners[0]);
    // Starting from a real corner matters: with zeros as the start, corners between x = 100 and x
    // = 200 would give a minimum of 0. For a rotated target the result is the upright box around
    // its four corners.
    min = max = {first.x, first.y};
    for (const Vector3& world : corners) {
      Vector3 p = GetTransform().InverseTransformPoint(world);
      min = {std::min(min.x, p.x), std::min(min.y, p.y)};
      max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
  }
  // LateUpdate calls this each frame, so leaving early on equal bounds avoids a mesh rebuild per
  // frame while nothing moves.
  if (min == mTargetMin && max == mTargetMax) return;
  mTargetMin = min;
  mTargetMax = max;
  SetAllDirty();
}

void GuideMask::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  const RectTransform* rect = GetRectTransform();
  const engine::Rect r = rect != nullptr ? rect->GetRect() : engine::Rect{};
  const float w = r.width;
  const float h = r.height;
  // The outer corners use the size alone and lie around the local origin, which fits a centred
  // pivot: 200 by 100 gives (-100, 50) for the left top.
  _maskRectLeftTop = {-w / 2, h / 2};
  _maskRectLeftBottom = {-w / 2, -h / 2};
  _maskRectRightTop = {w / 2, h / 2};
  _maskRectRightBottom = {w / 2, -h / 2};
  _targetRectLeftTop = {mTargetMin.x, mTargetMax.y};
  _targetRectRightBottom = {mTargetMax.x, mTargetMin.y};

  const engine::Color color = GetColor();
  const Vector2 uv{0.0f, 0.0f};
  auto add = [&](Vector2 p) { vh.AddVert({p.x, p.y, 0.0f}, color, uv); };
  add(_maskRectLeftBottom);     // 0 outer bottom left
  add(mTargetMin);              // 1 inner bottom left
  add(_targetRectRightBottom);  // 2 inner bottom right
  add(_maskRectRightBottom);    // 3 outer bottom right
  add(mTargetMax);              // 4 inner top right
  add(_maskRectRightTop);       // 5 outer top right
  add(_targetRectLeftTop);      // 6 inner top left
  add(_maskRectLeftTop);        // 7 outer top left
  // The indices are the order of the add calls above, so the two must change together. Each pair
  // of triangles fills one side: bottom, right, top, left. No triangle covers 1, 2, 4, 6, which is
  // the hole, and all eight wind clockwise while the hole lies inside the mask.
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
  vh.AddTriangle(3, 2, 4);
  vh.AddTriangle(4, 5, 3);
  vh.AddTriangle(6, 7, 5);
  vh.AddTriangle(5, 4, 6);
  vh.AddTriangle(7, 6, 1);
  vh.AddTriangle(1, 0, 7);
}

void GuideMask::Register(engine::ComponentRegistry& registry) {
  engine::ComponentTypeBuilder<GuideMask> type("GuideMask");
  Graphic::AddGraphicFields(type)
      .Field("mTargetArea", &GuideMask::TargetArea, &GuideMask::SetTargetArea)
      .Field("mButton", &GuideMask::ButtonRect, &GuideMask::SetButtonRect);
  registry.Add(type.OnePerObject());
}

}  // namespace ruvo::ui
