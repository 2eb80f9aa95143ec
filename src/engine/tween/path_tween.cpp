/*
 * Moves a transform along a polyline by arc length. Begin builds the points and their running
 * distances, and Apply turns the eased fraction into a distance, finds the segment holding it and
 * sets the world position, then the rotation if a look-ahead is set. The base class runs Begin
 * before the first Apply, which relies on those two parallel lists.
 */
#include "engine/tween/path_tween.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/transform.h"

namespace ruvo::engine {

PathTween::PathTween(Transform& target, std::vector<Vector3> waypoints, float seconds)
    : Tween(seconds), target_(&target), waypoints_(std::move(waypoints)) {
  if (waypoints_.empty()) throw ArgumentError("a path tween needs at least one waypoint");
  for (const Vector3& p : waypoints_) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      throw ArgumentError("a path tween's waypoints must be finite");
    }
  }
  // Advance and Kill check the target's life before calling Begin or Apply, which use the raw
  // target_ pointer.
  SetTarget(target);
}

PathTween& PathTween::SetLookAhead(float lookAhead) {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  if (!(lookAhead >= 0.0f && lookAhead <= 1.0f)) {
    throw ArgumentOutOfRangeError("a path tween's look-ahead must lie in [0, 1]");
  }
  lookAhead_ = lookAhead;
  return *this;
}

bool PathTween::Begin() {
  points_.clear();
  cumulative_.clear();
  points_.push_back(target_->Position());
  points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
  float length = 0.0f;
  cumulative_.push_back(0.0f);
  for (std::size_t i = 1; i < points_.size(); ++i) {
    length += Vector3::Distance(points_[i - 1], points_[i]);
    cumulative_.push_back(length);
  }
  return true;
}

Vector3 PathTween::PointAt(float t) const {
  if (points_.empty()) return target_->Position();
  float total = cumulative_.back();
  // All points coincide, so there is no length to divide up.
  if (total <= 0.0f) return points_.back();
  float d = Mathf::Clamp01(t) * total;
  // The segment holding distance d: the first point whose cumulative length reaches d.
  auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), d);
  std::size_t i = static_cast<std::size_t>(it - cumulative_.begin());
  if (i == 0) return points_.front();
  if (i >= points_.size()) return points_.back();
  // With cumulative lengths 0, 2, 6 and t = 0.5, d is 3, i is 2 and f is (3 - 2) / 4 = 0.25 of the
  // second segment.
  float segment = cumulative_[i] - cumulative_[i - 1];
  float f = segment > 0.0f ? (d - cumulative_[i - 1]) / segment : 1.0f;
  return Vector3::LerpUnclamped(points_[i - 1], points_[i], f);
}

bool PathTween::Apply(float eased) {
  float t = Mathf::Clamp01(eased);
  Vector3 here = PointAt(t);
  target_->SetPosition(here);
  if (lookAhead_) {
    Vector3 direction = PointAt(std::min(1.0f, t + *lookAhead_)) - here;
    if (direction.SqrMagnitude() < 1e-10f) {
      // Nothing ahead (the end, or a look-ahead of 0): follow the segment being walked, or the
      // last one with any length.
      float d = t * cumulative_.back();
      // Walks back from the end and stops at the first segment with length that starts at or
      // before d. If there is none, the earliest later segment with length remains chosen.
      for (std::size_t i = points_.size() - 1; i > 0; --i) {
        Vector3 seg = points_[i] - points_[i - 1];
        if (seg.SqrMagnitude() < 1e-10f) continue;
        direction = seg;
        if (cumulative_[i - 1] <= d) break;
      }
    }
    // On a path without any length the rotation stays as it is.
    if (direction.SqrMagnitude() >= 1e-10f) {
      target_->SetRotation(Quaternion::LookRotation(direction, Vector3::Up));
    }
  }
  return true;
}

}  // namespace ruvo::engine
