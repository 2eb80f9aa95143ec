#pragma once
// A full-screen colour overlay that fades in, fades out, or fades in and then out. The fade
// advances once a frame by the engine's (scaled) frame time while the form is active. The form
// hides itself at the end of a fade-out and stays visible after a fade-in without one.
#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace Ruvo {

class UIFadeForm : public ruvo::engine::Component {
 public:
  /// Fades from the overlay's present colour to `color` over `time` seconds.
  void FadeIn(float time, ruvo::engine::Color color);
  /// Fades to `color` over `time` seconds, then hides the form.
  void FadeOut(float time, ruvo::engine::Color color);
  /// Fades in to `inColor`, then out to `outColor`, then hides the form.
  void FadeInOut(float inTime, ruvo::engine::Color inColor, float outTime,
                 ruvo::engine::Color outColor);
  /// Sets CurColor and the overlay's colour; the parameters come as red, blue, green, alpha.
  void SetCurColor(float r, float b, float g, float a);

  /// Length of the fade-in; -1 when none.
  float FadeInTime() const { return mFadeInTime; }
  void SetFadeInTime(float time) { mFadeInTime = time; }
  /// Length of the fade-out; -1 when none.
  float FadeOutTime() const { return mFadeOutTime; }
  void SetFadeOutTime(float time) { mFadeOutTime = time; }
  /// Colour reached at the end of the fade-in.
  ruvo::engine::Color FadeInColor() const { return mFadeInColor; }
  void SetFadeInColor(ruvo::engine::Color color) { mFadeInColor = color; }
  /// Colour reached at the end of the fade-out.
  ruvo::engine::Color FadeOutColor() const { return mFadeOutColor; }
  void SetFadeOutColor(ruvo::engine::Color color) { mFadeOutColor = color; }
  /// Time left in the running fade; -1 when idle.
  float CurTime() const { return mCurTime; }
  void SetCurTime(float time) { mCurTime = time; }
  /// 1 fading in, -1 fading out, 0 idle.
  int Mode() const { return mMode; }
  void SetMode(int mode) { mMode = mode; }
  /// The overlay colour when the running fade began.
  ruvo::engine::Color CurColor() const { return mCurColor; }

  /// The overlay whose colour is faded; null when none is set or it was destroyed.
  ruvo::engine::Image* BG() const { return mBG.Get(); }
  void SetBG(ruvo::engine::Image* image) { mBG = image; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ruvo::engine::ComponentRegistry& registry);

 protected:
  void Update() override;

 private:
  // Shows the form and takes the overlay's colour as the fade's start colour.
  void Begin();
  void SetOverlay(ruvo::engine::Color color);
  // The overlay colour between `target` (t = 0) and CurColor (t = 1) with t = CurTime / length.
  ruvo::engine::Color Between(ruvo::engine::Color target, float length) const;

  float mFadeInTime = -1.0f;
  float mFadeOutTime = -1.0f;
  ruvo::engine::Color mFadeInColor;
  ruvo::engine::Color mFadeOutColor;
  float mCurTime = -1.0f;
  int mMode = 0;
  ruvo::engine::Color mCurColor;
  detail::ObjectRef<ruvo::engine::Image> mBG;
};

}  // namespace Ruvo
