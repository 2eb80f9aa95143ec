#include "engine/camera.h"

#include "engine/component_registry.h"

namespace ruvo::engine {

Camera::Camera() = default;

Camera::~Camera() = default;

bool Camera::SeesLayer(int layer) const {
  if (layer < 0 || layer >= 32) return false;
  return ((static_cast<std::uint32_t>(culling_mask_) >> layer) & 1u) != 0;
}

void Camera::Register(ComponentRegistry& registry) {
  registry.Add(
      ComponentTypeBuilder<Camera>("Camera")
          .Field("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
          .Field("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
          .Field("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
          .Field("depth", &Camera::Depth, &Camera::SetDepth)
          .Field("cullingMask", &Camera::CullingMask, &Camera::SetCullingMask)
          .EnumField("clearFlags", &Camera::ClearFlags, &Camera::SetClearFlags,
                     {{"Skybox", CameraClearFlags::Skybox},
                      {"SolidColor", CameraClearFlags::SolidColor},
                      {"Depth", CameraClearFlags::Depth},
                      {"Nothing", CameraClearFlags::Nothing}})
          .Field("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor)
          .Field("nearClipPlane", &Camera::NearClipPlane, &Camera::SetNearClipPlane)
          .Field("farClipPlane", &Camera::FarClipPlane, &Camera::SetFarClipPlane));
}

}  // namespace ruvo::engine
