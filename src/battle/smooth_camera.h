#pragma once
// Drives a level's camera: puts it at a pose at once, or glides it through a queue of key
// points, one after another. Each frame moves the camera the fraction t = Time / Duration of
// the way that is left from where it is now, so a glide starts fast, slows down and sits on
// the target in the frame in which the point's Time reaches its Duration; the next point
// starts on the following Update with its Time counted from 0.
//
//   SmoothCamera glide(level->Camera());
//   auto point = std::make_shared<SmoothCamera::Point>();
//   point->Pos = {0, 9, -4};          // (0,0,0) leaves the position alone
//   point->SetEuler({45, 0, 0});      // an all-zero Rotate leaves the rotation alone
//   point->Duration = 1.5f;           // seconds, greater than 0
//   glide.AddPoint(point);
//   glide.Update();                   // once a frame, on the scaled frame time
//
// Points are shared with their adders (scripts read a running point's Time). SetTransform
// never touches the queue: a jump made during a glide is followed by the rest of it. A camera
// destroyed behind the driver's back reads null. Main thread only.
#include <deque>
#include <memory>

#include "common/trackable.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace ruvo::engine {
class Camera;
}

namespace Ruvo::CombatLogic {

/// One key point of a glide; every field starts at zero (Rotate too, unlike a Quaternion).
/// Trackable like every host object scripts hold, so one a script made lives on the heap and
/// is shared with the driver from there.
struct SmoothCameraPoint : ruvo::Trackable {
  ruvo::engine::Vector3 Pos{0, 0, 0};
  ruvo::engine::Quaternion Rotate{0, 0, 0, 0};
  float Duration = 0.0f;
  float Time = 0.0f;

  /// Rotate as Euler angles in degrees.
  ruvo::engine::Vector3 Euler() const { return Rotate.EulerAngles(); }
  /// Sets Rotate to the rotation of Euler angles `degrees`.
  void SetEuler(ruvo::engine::Vector3 degrees) {
    Rotate = ruvo::engine::Quaternion::Euler(degrees);
  }
  /// True when Pos is to be reached.
  bool MovesPosition() const { return Pos != ruvo::engine::Vector3::Zero; }
  /// True when Rotate is to be reached.
  bool Turns() const { return Rotate.x != 0 || Rotate.y != 0 || Rotate.z != 0 || Rotate.w != 0; }
};

class SmoothCamera : public ruvo::Trackable {
 public:
  using Point = SmoothCameraPoint;

  /// Drives `camera` (null is accepted; the moves then fail until one is set).
  explicit SmoothCamera(ruvo::engine::Camera* camera);

  /// Sets the camera's local position and local Euler angles at once; NullReferenceError
  /// without a camera.
  void SetTransform(ruvo::engine::Vector3 pos, ruvo::engine::Vector3 euler);
  /// Queues `point`; NullReferenceError for null, ArgumentOutOfRangeError unless its Duration
  /// is greater than 0.
  void AddPoint(std::shared_ptr<Point> point);
  /// Advances the glide by the frame's scaled time. With a point to run it needs a camera
  /// (NullReferenceError) and a Duration above 0 (ArgumentOutOfRangeError); either failure
  /// changes nothing.
  void Update();
  /// Forgets the camera and the current point and empties the queue.
  void Destroy();

  /// The camera driven, or null.
  ruvo::engine::Camera* Camera() const;
  /// Drives `camera` from now on.
  void SetCamera(ruvo::engine::Camera* camera);
  /// The points waiting, in the order added.
  const std::deque<std::shared_ptr<Point>>& List() const { return mList; }
  /// The point being approached, or null.
  const std::shared_ptr<Point>& CurPoint() const { return mCurPoint; }

 private:
  ruvo::engine::Camera& RequireCamera(const char* operation) const;

  ruvo::engine::Camera* mCamera = nullptr;
  ruvo::LifeRef cameraLife_;
  std::deque<std::shared_ptr<Point>> mList;
  std::shared_ptr<Point> mCurPoint;
};

}  // namespace Ruvo::CombatLogic
