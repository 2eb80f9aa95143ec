#pragma once
// The static helpers through which scripts and forms open and close forms, load assets and
// sprites, and fade. Loads go through the resource manager and report only through the event
// pool (load_asset_event_args.h, load_sprite_event_args.h), on the main thread, in a later
// frame: LoadAsset with no sender, the sprite loads with `image` as the sender. No load
// failure is logged here; each becomes a failure event. Loaded assets stay with the resource
// manager (nothing here gives them back), so a sprite a script keeps stays valid.
//
// The two fades are timed steps that the caller starts on a component; each advance runs in
// the frame's timed-step pass and reads that frame's game-time delta. Main thread only.
#include <functional>
#include <string>

#include "engine/timed_step/timed_step_scheduler.h"
#include "framework/resource/load_asset_callbacks.h"
#include "script/bind/lua_value.h"

namespace ruvo::engine {
class CanvasGroup;
class Slider;
}  // namespace ruvo::engine

namespace Ruvo {

class LuaUIFormLogic;

class UIExtension {
 public:
  UIExtension() = delete;
  using TimedStep = ruvo::engine::TimedStepScheduler::StepFunction;

  /// Opens the form asset `name` in group `group` with `userdata` (nil: none), at the manager's
  /// default priority, not pausing covered forms; returns the opening's serial id.
  static int Open(const std::string& name, const std::string& group,
                  ruvo::bind::LuaValue userdata = {});
  /// Asks the UI-form manager to close the form of `uiForm`; false (with the manager's
  /// warning) when it is not open. Null is a NullReferenceError.
  static bool CloseUIForm(LuaUIFormLogic* uiForm);

  /// Loads the asset `assetpath` as it is named, at `priority`, with `args` as the user data.
  static void LoadAsset(const std::string& assetpath, ruvo::bind::LuaValue args = {},
                        int priority = 100);
  /// Loads the sprite GetUIImagePath(spriteName) at `priority`; `image` is the events' sender.
  static void LoadSprite(const std::string& spriteName, ruvo::bind::LuaValue image = {},
                         int priority = 100);
  /// Loads the atlas holding `assetName` ("Icons/Common/coin.png" is the sprite "coin" of
  /// "Icons/Common.spriteatlas") and takes the sprite out of it; `image` is the sender. A name
  /// without "/" is an ArgumentError, raised before anything loads.
  static void LoadSpriteFromAtlas(const std::string& assetName, ruvo::bind::LuaValue image = {},
                                  int priority = 10000);

  /// The atlas and sprite names LoadSpriteFromAtlas takes out of `assetName`.
  struct AtlasSpriteName {
    std::string atlasName;
    std::string spriteName;
  };
  /// Splits `assetName` as LoadSpriteFromAtlas does; ArgumentError without "/".
  static AtlasSpriteName SplitAtlasSpriteName(const std::string& assetName);

  /// A fade of the group's opacity to `alpha` over `duration` seconds of game time, then
  /// `CoOver` (if any) once; a duration of 0 or less sets the opacity and calls at once. The
  /// step ends early, without the call, when the group is destroyed.
  static TimedStep FadeToAlpha(ruvo::engine::CanvasGroup& canvasGroup, float alpha, float duration,
                               std::function<void()> CoOver = {});
  /// The same move of the slider's value, without a completion call.
  static TimedStep SmoothValue(ruvo::engine::Slider& slider, float value, float duration);

  /// The one pair of callbacks LoadAsset hands the resource manager.
  static const ruvo::framework::LoadAssetCallbacks& AssetCallbacks();
};

}  // namespace Ruvo
