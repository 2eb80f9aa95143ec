#pragma once
// Moves its object toward a destination on the board plane (x and z; the object's own y is
// kept) at a set speed, turning it to face the way it travels. While there is no navigation
// mesh the path is the straight segment to the destination; the agent never overshoots and
// halts `StoppingDistance` short of it (a last step within 1% of the rest takes the rest, so
// float rounding never costs an extra frame).
//
// The component's enabled flag switches the agent on and off; a disabled or stopped agent
// keeps its destination and moves nothing. Destination, speed and the stopped flag may be set
// at any time, enabled or not. Moving runs in the Late phase's update, after the gameplay
// components of the frame have chosen where to go and before every LateUpdate.
#include "engine/component.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {

class ComponentRegistry;

class NavMeshAgent : public Component {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  FramePhase UpdatePhase() const override { return FramePhase::Late; }

  /// Top speed in world units a second; 3.5 by default. Negative or non-finite:
  /// ArgumentOutOfRangeError.
  float Speed() const { return speed_; }
  void SetSpeed(float speed);
  /// Fastest turn in degrees a second; 120 by default. Negative or non-finite:
  /// ArgumentOutOfRangeError.
  float AngularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float degreesPerSecond);
  /// Distance from the destination at which the agent counts as arrived and halts; 0 by
  /// default. Negative or non-finite: ArgumentOutOfRangeError.
  float StoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float distance);
  /// True while the agent holds still although it may have a path; false by default.
  bool IsStopped() const { return isStopped_; }
  void SetIsStopped(bool stopped) { isStopped_ = stopped; }

  /// The destination last set (the object's position when none was set).
  Vector3 Destination() const;
  /// Sets the destination and plans a path to it; a non-finite point raises
  /// ArgumentOutOfRangeError. Returns true (a straight path always exists).
  bool SetDestination(Vector3 target);
  /// Forgets the destination: the agent has no path and moves nothing.
  void ResetPath();

  /// True while a destination is set and not yet reached.
  bool HasPath() const { return hasDestination_ && !arrived_; }
  /// True once a destination is set and the agent is within the stopping distance of it.
  bool Arrived() const { return hasDestination_ && arrived_; }
  /// Distance left on the board plane to the destination; 0 without a destination.
  float RemainingDistance() const;
  /// World velocity of the last frame's move; zero when it did not move.
  Vector3 Velocity() const { return velocity_; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  // Refreshes arrived_ from the object's current position.
  void CheckArrival();

  float speed_ = 3.5f;
  float angularSpeed_ = 120.0f;
  float stoppingDistance_ = 0.0f;
  bool isStopped_ = false;
  bool hasDestination_ = false;
  bool arrived_ = false;
  Vector3 destination_;
  Vector3 velocity_;
};

}  // namespace ruvo::engine
