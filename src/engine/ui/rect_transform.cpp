/*
 * Turns anchors, pivot and size delta into a rectangle and a local position that follow the
 * parent's rectangle. The rectangle is computed on demand by climbing the parents, while the local
 * position is stored and equals reference_ plus the anchored position. Whatever moves the
 * reference point must therefore read the anchored position first, then refresh reference_, then
 * place again. Changes of size or pivot are passed down the tree through RelayoutChildren.
 */
#include "engine/ui/rect_transform.h"

#include "engine/game_object.h"
#include "engine/ui/canvas.h"

namespace ruvo::engine {

RectTransform::RectTransform() = default;

RectTransform::~RectTransform() = default;

Rect RectTransform::ParentRect() const {
  const auto* parent = dynamic_cast<const RectTransform*>(Parent());
  return parent != nullptr ? parent->GetRect() : Rect{};
}

Vector2 RectTransform::ReferencePoint(const Rect& parent) const {
  // The pivot picks a point between the anchors. With a parent from x = -100, 200 wide, anchors
  // 0.25 and 0.75 and pivot 0, the weight is 0.25 and the point is x = -50.
  Vector2 weight = anchor_min_ + Vector2::Scale(anchor_max_ - anchor_min_, pivot_);
  return parent.Position() + Vector2::Scale(parent.Size(), weight);
}

Rect RectTransform::RectIn(const Rect& parent) const {
  // The size delta is added to the anchors' span: a parent width of 200, a span of 0.5 and a delta
  // of 20 give 120. With pivot 0.5 the rectangle starts at x = -60, since its origin is the pivot.
  Vector2 size = Vector2::Scale(parent.Size(), anchor_max_ - anchor_min_) + size_delta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::GetRect() const { return RectIn(ParentRect()); }

Vector2 RectTransform::AnchoredPosition() const { return LocalPosition().ToVector2() - reference_; }

void RectTransform::PlaceAt(Vector2 anchored) {
  Vector2 p = reference_ + anchored;
  SetLocalPosition({p.x, p.y, LocalPosition().z});
}

void RectTransform::SetAnchoredPosition(Vector2 v) { PlaceAt(v); }

Vector3 RectTransform::AnchoredPosition3D() const {
  return Vector3::FromVector2(AnchoredPosition(), LocalPosition().z);
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  Vector2 p = reference_ + v.ToVector2();
  SetLocalPosition({p.x, p.y, v.z});
}

void RectTransform::SetAnchorMin(Vector2 v) {
  // Read while reference_ still matches the old anchors; after the refresh the subtraction would
  // give another value.
  Vector2 anchored = AnchoredPosition();
  anchor_min_ = v;
  reference_ = ReferencePoint(ParentRect());
  PlaceAt(anchored);
  RelayoutChildren();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  Vector2 anchored = AnchoredPosition();
  anchor_max_ = v;
  reference_ = ReferencePoint(ParentRect());
  PlaceAt(anchored);
  RelayoutChildren();
}

void RectTransform::SetPivot(Vector2 v) {
  Vector2 anchored = AnchoredPosition();
  pivot_ = v;
  reference_ = ReferencePoint(ParentRect());
  PlaceAt(anchored);
  RelayoutChildren();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  // The reference point does not depend on the size, so only the children need placing again.
  size_delta_ = v;
  RelayoutChildren();
}

Vector2 RectTransform::OffsetMin() const {
  return AnchoredPosition() - Vector2::Scale(size_delta_, pivot_);
}

Vector2 RectTransform::OffsetMax() const {
  return AnchoredPosition() + Vector2::Scale(size_delta_, Vector2::One - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  // Solve anchored - sizeDelta * pivot = v with the upper-right offset unchanged.
  Vector2 max = OffsetMax();
  // With anchored 10, delta 100 and pivot 0.5 the offsets are -40 and 60. Setting the lower one to
  // -20 gives delta 80 and anchored 20, and the upper stays 60.
  size_delta_ = max - v;
  PlaceAt(v + Vector2::Scale(size_delta_, pivot_));
  RelayoutChildren();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 min = OffsetMin();
  size_delta_ = v - min;
  PlaceAt(v - Vector2::Scale(size_delta_, Vector2::One - pivot_));
  RelayoutChildren();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  Vector2 parent = ParentRect().Size();
  Vector2 span = anchor_max_ - anchor_min_;
  if (axis == RectAxis::Horizontal) {
    // RectIn solved for the delta: width 120 under a 200 wide parent with span 0.5 needs 20.
    size_delta_.x = size - parent.x * span.x;
  } else {
    size_delta_.y = size - parent.y * span.y;
  }
  RelayoutChildren();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = GetRect();
  return {Vector3{r.XMin(), r.YMin(), 0.0f}, Vector3{r.XMin(), r.YMax(), 0.0f},
          Vector3{r.XMax(), r.YMax(), 0.0f}, Vector3{r.XMax(), r.YMin(), 0.0f}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> corners = GetLocalCorners();
  for (Vector3& c : corners) c = TransformPoint(c);
  return corners;
}

void RectTransform::ForceUpdateRectTransforms() {
  if (HasGameObject()) {
    for (Canvas* canvas : GetGameObject().GetComponents<Canvas>()) canvas->UpdateRootRect();
  }
  Relayout(ParentRect());
}

void RectTransform::OnParentChanged() {
  // The local position was settled by the re-parenting; only the reference point moves.
  reference_ = ReferencePoint(ParentRect());
  // Stretched anchors can give this rectangle a new size under the new parent, which the children
  // must follow.
  RelayoutChildren();
}

void RectTransform::Relayout(const Rect& parent) {
  Vector2 anchored = AnchoredPosition();
  reference_ = ReferencePoint(parent);
  PlaceAt(anchored);
  RelayoutChildren();
}

void RectTransform::RelayoutChildren() {
  if (ChildCount() == 0) return;
  Rect own = GetRect();
  for (int i = 0, n = ChildCount(); i < n; ++i) {
    // The pass stops at a child with a plain Transform; rectangles below it see an empty parent
    // rectangle, so this change cannot affect their layout.
    if (auto* child = dynamic_cast<RectTransform*>(&GetChild(i))) child->Relayout(own);
  }
}

}  // namespace ruvo::engine
