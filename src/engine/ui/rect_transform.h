#pragma once
// The placement of a UI element: a rectangle laid out inside its parent's rectangle by two
// anchors (fractions of the parent's rectangle), a pivot (a fraction of its own rectangle),
// an anchored position (of the pivot, from the anchors' reference point) and a size delta
// (its size beyond the anchors' span). A parent that is not a RectTransform counts as an
// empty rectangle at its origin.
//
// The local position stays the source of truth, so every Transform operation (SetParent,
// SetPosition, Translate ...) keeps working; the rectangle fields are derived from it and the
// reference point each element keeps. Changes that move a rectangle's reference point or
// resize it re-lay its descendants at once, keeping their anchored positions, so world values
// read through Transform are always current. Nothing is drawn.
#include <array>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/transform.h"

namespace ruvo::engine {

/// An axis of a rectangle.
enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Transform {
 public:
  RectTransform();
  ~RectTransform() override;

  /// Lower-left anchor, as a fraction of the parent's rectangle; (0.5, 0.5) by default.
  Vector2 AnchorMin() const { return anchor_min_; }
  /// Sets the lower-left anchor, keeping the anchored position.
  void SetAnchorMin(Vector2 v);
  /// Upper-right anchor, as a fraction of the parent's rectangle; (0.5, 0.5) by default.
  Vector2 AnchorMax() const { return anchor_max_; }
  /// Sets the upper-right anchor, keeping the anchored position.
  void SetAnchorMax(Vector2 v);
  /// The point the element is placed and turned by, as a fraction of its own rectangle.
  Vector2 Pivot() const { return pivot_; }
  /// Sets the pivot, keeping the anchored position (the rectangle moves around it).
  void SetPivot(Vector2 v);
  /// Position of the pivot relative to the anchors' reference point.
  Vector2 AnchoredPosition() const;
  /// Moves the element so its pivot lies at `v` from the anchors' reference point.
  void SetAnchoredPosition(Vector2 v);
  /// The anchored position with the local z.
  Vector3 AnchoredPosition3D() const;
  /// Sets the anchored position and the local z.
  void SetAnchoredPosition3D(Vector3 v);
  /// Size beyond the anchors' span; (100, 100) by default.
  Vector2 SizeDelta() const { return size_delta_; }
  /// Sets the size beyond the anchors' span, keeping the pivot in place.
  void SetSizeDelta(Vector2 v);
  /// Lower-left corner of the rectangle relative to the lower-left anchor.
  Vector2 OffsetMin() const;
  /// Moves the lower-left corner, keeping the upper-right one.
  void SetOffsetMin(Vector2 v);
  /// Upper-right corner of the rectangle relative to the upper-right anchor.
  Vector2 OffsetMax() const;
  /// Moves the upper-right corner, keeping the lower-left one.
  void SetOffsetMax(Vector2 v);

  /// The rectangle in local space (the pivot at the origin), from the parent's rectangle.
  Rect GetRect() const;
  /// Gives the rectangle `size` along `axis` with the anchors as they are.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  /// Corners in local space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  /// Corners in world space, in the same order.
  std::array<Vector3, 4> GetWorldCorners() const;
  /// Re-applies what drives the rectangle (a root canvas sizes it to the screen) and re-lays
  /// the element and its descendants from their anchored positions.
  void ForceUpdateRectTransforms();

 protected:
  void OnParentChanged() override;

 private:
  // The parent's rectangle in the parent's local space (empty for a plain parent).
  Rect ParentRect() const;
  // Where the anchors put the reference point inside `parent`.
  Vector2 ReferencePoint(const Rect& parent) const;
  // The own rectangle laid inside `parent`.
  Rect RectIn(const Rect& parent) const;
  // Keeps the anchored position while the reference point is recomputed from `parent`, then
  // re-lays the descendants.
  void Relayout(const Rect& parent);
  void RelayoutChildren();
  // Writes the local x and y so the pivot sits at `anchored` from the reference point.
  void PlaceAt(Vector2 anchored);

  Vector2 anchor_min_{0.5f, 0.5f};
  Vector2 anchor_max_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 size_delta_{100.0f, 100.0f};
  Vector2 reference_{};  // the reference point the local position is measured from
};

}  // namespace ruvo::engine
