/*
 * Gives an image its own material and writes a clamped grey value into it. Start and SetGray both
 * go through Init, so whichever runs first makes the copy and the other reuses it.
 */
#include "ui/widgets/ui_gray_switch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "framework/log/log.h"

namespace ruvo::ui {

UIGraySwitch::UIGraySwitch() = default;

UIGraySwitch::~UIGraySwitch() = default;

void UIGraySwitch::Start() { Init(); }

void UIGraySwitch::SetGrayName(std::string name) {
  if (name.empty()) throw ArgumentError("UIGraySwitch: the grey property needs a name");
  mGray = std::move(name);
}

bool UIGraySwitch::Init() {
  // mMaterial doubles as the done flag; a failed attempt leaves it null, so the next call tries
  // again.
  if (mMaterial) return true;
  engine::Image* image = mImage.Get();
  if (image == nullptr || !image->GetMaterial()) {
    framework::Log::Error("灰显ui控件中控制材质为空");
    return false;
  }
  mMaterial = image->GetMaterial()->Instantiate();
  image->SetMaterial(mMaterial);
  return true;
}

void UIGraySwitch::SetGray(float value) {
  // std::clamp needs values that can be ordered, so NaN is refused first, before Init can make a
  // copy.
  if (std::isnan(value)) throw ArgumentError("SetGray: the value must be a number, got NaN");
  if (!Init()) return;
  mMaterial->SetFloat(mGray, std::clamp(value, 0.0f, 1.0f));
}

void UIGraySwitch::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<UIGraySwitch>("UIGraySwitch")
                   .Field("mImage", &UIGraySwitch::GetImage, &UIGraySwitch::SetImage)
                   .Field("mGray", &UIGraySwitch::Gray, &UIGraySwitch::SetGrayName));
}

}  // namespace ruvo::ui
