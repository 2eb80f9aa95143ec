#pragma once
// A trail behind a moving object, headless: the points a renderer would join into a ribbon.
// Once a frame, in LateUpdate (after everything has moved), it drops the points older than
// Time and, while emitting, adds the object's world position, stamped with the scaled engine
// time. A position equal to the newest point's is not added again, so a trail left standing
// still (or with game time stopped) does not grow; its points expire as usual.
#include <cstddef>
#include <deque>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

class ComponentRegistry;

class TrailRenderer : public Component {
 public:
  /// One point of the trail.
  struct Point {
    Vector3 position;
    double time = 0.0;  // scaled engine time at which it was added
  };

  TrailRenderer();
  ~TrailRenderer() override;

  /// Seconds a point lives; 5 by default. Not a finite number >= 0: ArgumentOutOfRangeError.
  float Time() const { return time_; }
  void SetTime(float seconds);
  /// True while new points are added; true by default.
  bool Emitting() const { return emitting_; }
  void SetEmitting(bool emitting) { emitting_ = emitting; }

  /// Removes every point.
  void Clear() { points_.clear(); }
  /// Number of points.
  std::size_t PositionCount() const { return points_.size(); }
  /// The points, oldest first.
  const std::deque<Point>& Points() const { return points_; }
  /// The positions of the points, oldest first.
  std::vector<Vector3> GetPositions() const;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void LateUpdate() override;

 private:
  float time_ = 5.0f;
  bool emitting_ = true;
  std::deque<Point> points_;
};

}  // namespace ruvo::engine
