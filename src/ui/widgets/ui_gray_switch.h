#pragma once
// Greys one image through a float property of its material. Before the first greying (at Start,
// or at the first SetGray if that comes earlier) the switch gives the image a private copy of
// the material it has, so greying one image leaves the others that shared it unchanged. An
// image without a material is logged as an error at every attempt, and greying then does
// nothing.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

class UIGraySwitch : public engine::Component {
 public:
  /// The default name of the shader's grey property.
  static constexpr const char* kDefaultGrayProperty = "_GrayEnable";

  UIGraySwitch();
  ~UIGraySwitch() override;

  /// Sets the grey property to `value` clamped to [0, 1] (0 normal, 1 fully grey); NaN raises
  /// ArgumentError.
  void SetGray(float value);

  /// The image greyed; null when none is set or it was destroyed.
  engine::Image* GetImage() const { return mImage.Get(); }
  void SetImage(engine::Image* image) { mImage = image; }
  /// The name of the material's float property; "_GrayEnable" by default.
  const std::string& Gray() const { return mGray; }
  /// Sets the property name; an empty name raises ArgumentError.
  void SetGrayName(std::string name);
  /// The image's private material copy; null before it was made.
  const std::shared_ptr<engine::Material>& GetMaterial() const { return mMaterial; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 protected:
  void Start() override;

 private:
  // Makes the private copy unless it exists; false (logged) when the image has no material.
  bool Init();

  Ruvo::detail::ObjectRef<engine::Image> mImage;
  std::string mGray = kDefaultGrayProperty;
  std::shared_ptr<engine::Material> mMaterial;
};

}  // namespace ruvo::ui
