#pragma once
// The loading screen: a description text and a progress bar drawn as a filled image. Shown and
// hidden by GameDataComponent; the resource update reports its progress here.
#include <string>

#include "engine/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace Ruvo {

class LoadingForm : public ruvo::engine::Component {
 public:
  /// Sets the bar's fill to `progress` (0 to 1, clamped) and the text to `description`.
  void SetProgress(float progress, const std::string& description);
  /// Empties the bar and the text.
  void Reset();

  /// The description text element; null when none is set or it was destroyed.
  ruvo::engine::Text* DescriptionText() const { return mDescriptionText.Get(); }
  void SetDescriptionText(ruvo::engine::Text* text) { mDescriptionText = text; }
  /// The progress bar; null when none is set or it was destroyed.
  ruvo::engine::Image* ProgressSlider() const { return mProgressSlider.Get(); }
  void SetProgressSlider(ruvo::engine::Image* image) { mProgressSlider = image; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ruvo::engine::ComponentRegistry& registry);

 private:
  detail::ObjectRef<ruvo::engine::Text> mDescriptionText;
  detail::ObjectRef<ruvo::engine::Image> mProgressSlider;
};

}  // namespace Ruvo
