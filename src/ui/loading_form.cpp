/*
 * Writes load progress to the form's bar and text, and registers both as prefab fields through the
 * same accessors the code uses.
 */
#include "ui/loading_form.h"

#include "engine/component_registry.h"

namespace Ruvo {

void LoadingForm::SetProgress(float progress, const std::string& description) {
  // Each element is looked up separately, so a form with only one of them still updates that one.
  if (auto* bar = ProgressSlider()) bar->SetFillAmount(progress);
  if (auto* text = DescriptionText()) text->SetText(description);
}

void LoadingForm::Reset() { SetProgress(0.0f, ""); }

void LoadingForm::Register(ruvo::engine::ComponentRegistry& registry) {
  registry.Add(
      ruvo::engine::ComponentTypeBuilder<LoadingForm>("LoadingForm")
          .OnePerObject()
          .Field("mDescriptionText", &LoadingForm::DescriptionText,
                 &LoadingForm::SetDescriptionText)
          .Field("mProgressSlider", &LoadingForm::ProgressSlider, &LoadingForm::SetProgressSlider));
}

}  // namespace Ruvo
