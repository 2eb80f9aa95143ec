/*
 * Bounds the fill amount of a sprite element and describes the element's settings to the component
 * registry, so that prefabs can set them by name.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/math/mathf.h"

namespace ruvo::engine {

Image::Image() = default;

Image::~Image() = default;

void Image::SetFillAmount(float amount) {
  // Tested before the clamp because NaN compares false with both bounds, and before the assignment
  // so that the old amount survives the throw.
  if (std::isnan(amount)) throw ArgumentError("an image's fill amount must be a number");
  // 1.3 is stored as 1 and -0.2 as 0.
  fill_amount_ = Mathf::Clamp01(amount);
}

void Image::Register(ComponentRegistry& registry) {
  ComponentTypeBuilder<Image> type("Image");
  // The fields common to graphics go in first, then the image's own. Each is bound to its setter,
  // so a fill amount set through this description is clamped too.
  Graphic::AddGraphicFields(type)
      .Field("sprite", &Image::SpriteName, &Image::SetSpriteName)
      .EnumField("imageType", &Image::GetType, &Image::SetType,
                 {{"Simple", Type::Simple},
                  {"Sliced", Type::Sliced},
                  {"Tiled", Type::Tiled},
                  {"Filled", Type::Filled}})
      .Field("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
      .EnumField("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod,
                 {{"Horizontal", FillMethod::Horizontal},
                  {"Vertical", FillMethod::Vertical},
                  {"Radial90", FillMethod::Radial90},
                  {"Radial180", FillMethod::Radial180},
                  {"Radial360", FillMethod::Radial360}})
      .Field("fillOrigin", &Image::FillOrigin, &Image::SetFillOrigin)
      .Field("fillClockwise", &Image::FillClockwise, &Image::SetFillClockwise)
      .Field("preserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect);
  registry.Add(type);
}

}  // namespace ruvo::engine
