/*
 * Runs the fade as a small state machine: the public fade calls store the mode, lengths and
 * colours, and Update counts the time left down and paints the overlay. Begin reads the start
 * colour from the overlay once, and each frame blends from that colour, not from the last one
 * painted, which keeps the change linear. A new call simply overwrites a running fade and goes on
 * from the colour now shown.
 */
#include "ui/ui_fade_form.h"

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace Ruvo {

using ruvo::engine::Color;

void UIFadeForm::FadeIn(float time, Color color) {
  // With no fade-out length, Update goes idle when the fade-in ends instead of starting a second
  // half.
  mFadeOutTime = -1.0f;
  mFadeInTime = time;
  mFadeInColor = color;
  mMode = 1;
  mCurTime = time;
  Begin();
}

void UIFadeForm::FadeOut(float time, Color color) {
  mFadeInTime = -1.0f;
  mFadeOutTime = time;
  mFadeOutColor = color;
  mMode = -1;
  mCurTime = time;
  Begin();
}

void UIFadeForm::FadeInOut(float inTime, Color inColor, float outTime, Color outColor) {
  mFadeInTime = inTime;
  mFadeInColor = inColor;
  mFadeOutTime = outTime;
  mFadeOutColor = outColor;
  mMode = 1;
  mCurTime = inTime;
  Begin();
}

void UIFadeForm::SetCurColor(float r, float b, float g, float a) {
  mCurColor = Color{r, g, b, a};
  SetOverlay(mCurColor);
}

void UIFadeForm::Begin() {
  GetGameObject().SetActive(true);
  if (auto* bg = BG()) mCurColor = bg->GetColor();
}

void UIFadeForm::SetOverlay(Color color) {
  if (auto* bg = BG()) bg->SetColor(color);
}

// The time left is the weight of the start colour: with 0.5 s left of 2 s, t is 0.25 and the
// overlay is three quarters of the way to `target`.
Color UIFadeForm::Between(Color target, float length) const {
  // A length of 0 or less (scripts may set the times) means the target at once, never 0/0.
  const float t = length > 0.0f ? mCurTime / length : 0.0f;
  return Color::Lerp(target, mCurColor, t);  // t is clamped to [0, 1]
}

void UIFadeForm::Update() {
  const float dt = GetEngine().GetTime().DeltaTime();
  if (mMode == 1) {
    mCurTime -= dt;
    if (mCurTime <= 0.0f) {
      SetOverlay(mFadeInColor);
      // A fade-out that follows blends from this colour, as Begin does not run between the halves.
      mCurColor = mFadeInColor;
      mCurTime = -1.0f;
      mMode = 0;
      mFadeInTime = -1.0f;
      if (mFadeOutTime > 0.0f) {
        mCurTime = mFadeOutTime;
        mMode = -1;
      }
    } else {
      SetOverlay(Between(mFadeInColor, mFadeInTime));
    }
  } else if (mMode == -1) {
    mCurTime -= dt;
    if (mCurTime <= 0.0f) {
      SetOverlay(mFadeOutColor);
      mCurColor = mFadeOutColor;
      mCurTime = -1.0f;
      mMode = 0;
      mFadeOutTime = -1.0f;
      GetGameObject().SetActive(false);
    } else {
      SetOverlay(Between(mFadeOutColor, mFadeOutTime));
    }
  }
}

void UIFadeForm::Register(ruvo::engine::ComponentRegistry& registry) {
  registry.Add(ruvo::engine::ComponentTypeBuilder<UIFadeForm>("UIFadeForm")
                   .OnePerObject()
                   .Field("mBG", &UIFadeForm::BG, &UIFadeForm::SetBG));
}

}  // namespace Ruvo
