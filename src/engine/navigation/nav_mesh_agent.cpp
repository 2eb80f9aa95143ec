#include "engine/navigation/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/math/quaternion.h"

namespace ruvo::engine {
namespace {

// Within this of the stopping distance an agent has arrived.
constexpr float kArrivalSlack = 1e-4f;
// A step that would leave less than this share of itself to go takes the rest too, so the
// rounding of many float steps cannot leave a sliver for one more frame.
constexpr float kLastStepShare = 0.01f;

float CheckedNonNegative(float value, const char* what) {
  if (!std::isfinite(value) || value < 0.0f) {
    throw ArgumentOutOfRangeError(std::string("a navigation agent's ") + what +
                                  " must be a finite number >= 0");
  }
  return value;
}

// The offset from `from` to `to` on the board plane.
Vector3 PlanarOffset(Vector3 from, Vector3 to) { return {to.x - from.x, 0.0f, to.z - from.z}; }

}  // namespace

NavMeshAgent::NavMeshAgent() = default;

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::SetSpeed(float speed) { speed_ = CheckedNonNegative(speed, "speed"); }

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
  angularSpeed_ = CheckedNonNegative(degreesPerSecond, "angular speed");
}

void NavMeshAgent::SetStoppingDistance(float distance) {
  stoppingDistance_ = CheckedNonNegative(distance, "stopping distance");
  if (hasDestination_ && HasGameObject()) CheckArrival();
}

Vector3 NavMeshAgent::Destination() const {
  if (hasDestination_) return destination_;
  return HasGameObject() ? GetTransform().Position() : Vector3::Zero;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
    throw ArgumentOutOfRangeError("a navigation destination must be a finite point");
  }
  // A navigation mesh would plan its corners here; the straight segment is the whole path.
  destination_ = target;
  hasDestination_ = true;
  CheckArrival();
  return true;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  arrived_ = false;
  velocity_ = Vector3::Zero;
}

float NavMeshAgent::RemainingDistance() const {
  if (!hasDestination_ || !HasGameObject()) return 0.0f;
  return PlanarOffset(GetTransform().Position(), destination_).Magnitude();
}

void NavMeshAgent::CheckArrival() {
  arrived_ = RemainingDistance() <= stoppingDistance_ + kArrivalSlack;
}

void NavMeshAgent::Update() {
  velocity_ = Vector3::Zero;
  if (isStopped_ || !hasDestination_) return;
  Transform& transform = GetTransform();
  const Vector3 position = transform.Position();
  const Vector3 offset = PlanarOffset(position, destination_);
  const float remaining = offset.Magnitude();
  // The object may have been moved by others since the last frame: arrival is judged anew.
  arrived_ = remaining <= stoppingDistance_ + kArrivalSlack;
  if (arrived_) return;

  const float dt = GetEngine().GetTime().DeltaTime();
  if (dt <= 0.0f) return;
  const Vector3 direction = offset / remaining;
  const float allowed = remaining - stoppingDistance_;
  float step = speed_ * dt;
  if (step + std::max(kArrivalSlack, step * kLastStepShare) >= allowed) {
    step = allowed;
    arrived_ = true;
  }
  const Vector3 moved = direction * step;
  transform.SetPosition(position + moved);
  velocity_ = moved / dt;

  if (step > 0.0f) {
    const Quaternion facing = Quaternion::LookRotation(direction);
    transform.SetRotation(
        Quaternion::RotateTowards(transform.Rotation(), facing, angularSpeed_ * dt));
  }
}

void NavMeshAgent::OnDisable() { velocity_ = Vector3::Zero; }

void NavMeshAgent::Register(ComponentRegistry& registry) {
  registry.Add(
      ComponentTypeBuilder<NavMeshAgent>("NavMeshAgent")
          .OnePerObject()
          .Field("speed", &NavMeshAgent::Speed, &NavMeshAgent::SetSpeed)
          .Field("angularSpeed", &NavMeshAgent::AngularSpeed, &NavMeshAgent::SetAngularSpeed)
          .Field("stoppingDistance", &NavMeshAgent::StoppingDistance,
                 &NavMeshAgent::SetStoppingDistance)
          .Field("isStopped", &NavMeshAgent::IsStopped, &NavMeshAgent::SetIsStopped));
}

}  // namespace ruvo::engine
