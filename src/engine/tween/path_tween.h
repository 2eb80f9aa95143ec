#pragma once
// A tween that moves a transform's world position along a polyline: from where the object is
// at the start through each waypoint in order, at a speed even along the path's length (the
// ease shapes the progress along it). With a look-ahead set, each step also turns the object so
// its forward (+z) axis points at the point of the path that lies that fraction of the whole
// length further on, with +y up; near the end, where nothing lies ahead, it keeps the direction
// of the last segment.
#include <optional>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace ruvo::engine {

class Transform;

class PathTween : public Tween {
 public:
  /// Moves `target` through `waypoints` over `seconds`. No waypoints, or a non-finite one,
  /// raise ArgumentError.
  PathTween(Transform& target, std::vector<Vector3> waypoints, float seconds);

  /// Turns the target along the path, looking `lookAhead` (a fraction of the path, 0 to 1)
  /// ahead; outside that range or NaN raises ArgumentOutOfRangeError.
  PathTween& SetLookAhead(float lookAhead);
  /// The look-ahead, if set.
  std::optional<float> LookAhead() const { return lookAhead_; }
  /// The point at fraction `t` (0 to 1) of the path's length (known from the first advance on).
  Vector3 PointAt(float t) const;

 protected:
  bool Begin() override;
  bool Apply(float eased) override;

 private:
  Transform* target_;
  std::vector<Vector3> waypoints_;
  std::vector<Vector3> points_;    // the start position, then the waypoints
  std::vector<float> cumulative_;  // path length up to each point
  std::optional<float> lookAhead_;
};

}  // namespace ruvo::engine
