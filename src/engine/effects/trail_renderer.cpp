/*
 * Records where an object has been as a queue of timestamped positions, which LateUpdate trims at
 * the front and extends at the back.
 */
#include "engine/effects/trail_renderer.h"

#include <cmath>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"

namespace ruvo::engine {

TrailRenderer::TrailRenderer() = default;

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::SetTime(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    throw ArgumentOutOfRangeError("a trail's time must be a finite number >= 0");
  }
  time_ = seconds;
}

std::vector<Vector3> TrailRenderer::GetPositions() const {
  std::vector<Vector3> out;
  out.reserve(points_.size());
  for (const Point& p : points_) out.push_back(p.position);
  return out;
}

// Expiry comes before the emitting check, so a trail switched off still fades. Points are in time
// order, so testing the front suffices; with a time of 5, a point from 2 survives at exactly 7.
void TrailRenderer::LateUpdate() {
  const double now = GetEngine().GetTime().ScaledTime();
  while (!points_.empty() && now - points_.front().time > time_) points_.pop_front();
  if (!emitting_) return;
  const Vector3 position = GetTransform().Position();
  // Once the last point has expired the queue is empty, and an unmoved object adds its position
  // afresh.
  if (!points_.empty() && points_.back().position == position) return;
  points_.push_back({position, now});
}

void TrailRenderer::Register(ComponentRegistry& registry) {
  registry.Add(ComponentTypeBuilder<TrailRenderer>("TrailRenderer")
                   .OnePerObject()
                   .Field("time", &TrailRenderer::Time, &TrailRenderer::SetTime)
                   .Field("emitting", &TrailRenderer::Emitting, &TrailRenderer::SetEmitting));
}

}  // namespace ruvo::engine
