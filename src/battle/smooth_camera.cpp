#include "battle/smooth_camera.h"

#include <string>
#include <utility>

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/math/mathf.h"
#include "engine/transform.h"

namespace Ruvo::CombatLogic {

using ruvo::engine::Quaternion;
using ruvo::engine::Vector3;

namespace {

void RequireDuration(const SmoothCameraPoint& point, const char* operation) {
  // Written so that NaN fails too: it would make t NaN and the glide never end.
  if (!(point.Duration > 0.0f)) {
    throw ruvo::ArgumentOutOfRangeError(std::string("SmoothCamera.") + operation +
                                        ": a point's Duration must be greater than 0, not " +
                                        std::to_string(point.Duration));
  }
}

}  // namespace

SmoothCamera::SmoothCamera(ruvo::engine::Camera* camera) { SetCamera(camera); }

ruvo::engine::Camera* SmoothCamera::Camera() const {
  return cameraLife_.Alive() ? mCamera : nullptr;
}

void SmoothCamera::SetCamera(ruvo::engine::Camera* camera) {
  mCamera = camera;
  cameraLife_ = camera ? camera->Life() : ruvo::LifeRef();
}

ruvo::engine::Camera& SmoothCamera::RequireCamera(const char* operation) const {
  ruvo::engine::Camera* camera = Camera();
  if (camera == nullptr) {
    throw ruvo::NullReferenceError(std::string("SmoothCamera.") + operation +
                                   ": there is no camera to drive");
  }
  return *camera;
}

void SmoothCamera::SetTransform(Vector3 pos, Vector3 euler) {
  auto& t = RequireCamera("SetTransform").GetTransform();
  t.SetLocalPosition(pos);
  t.SetLocalEulerAngles(euler);
}

void SmoothCamera::AddPoint(std::shared_ptr<Point> point) {
  if (!point) throw ruvo::NullReferenceError("SmoothCamera.AddPoint: the point is nil");
  RequireDuration(*point, "AddPoint");
  mList.push_back(std::move(point));
}

void SmoothCamera::Update() {
  if (!mCurPoint && mList.empty()) return;
  // Checked before anything moves, so a failing frame leaves queue, point and camera as
  // they were (a point's Duration may have been changed after it was added).
  ruvo::engine::Camera& camera = RequireCamera("Update");
  RequireDuration(mCurPoint ? *mCurPoint : *mList.front(), "Update");
  if (!mCurPoint) {
    mCurPoint = std::move(mList.front());
    mList.pop_front();
    mCurPoint->Time = 0.0f;
  }
  // Kept alive for the frame even if nothing else holds it once it finishes.
  const std::shared_ptr<Point> point = mCurPoint;
  point->Time += camera.GetEngine().GetTime().DeltaTime();
  const float t = ruvo::engine::Mathf::Clamp01(point->Time / point->Duration);
  auto& transform = camera.GetTransform();
  if (point->MovesPosition()) {
    transform.SetLocalPosition(Vector3::Lerp(transform.LocalPosition(), point->Pos, t));
  }
  if (point->Turns()) {
    transform.SetLocalRotation(Quaternion::Lerp(transform.LocalRotation(), point->Rotate, t));
  }
  if (t == 1.0f) mCurPoint.reset();
}

void SmoothCamera::Destroy() {
  SetCamera(nullptr);
  mCurPoint.reset();
  mList.clear();
}

}  // namespace Ruvo::CombatLogic
