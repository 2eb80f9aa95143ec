/*
 * Starts form openings and resource loads for scripts, and builds the timed steps that fade a
 * canvas group or move a slider. Loads return nothing: their results arrive later as pooled event
 * records, fired through one helper. Generic loads carry the script's argument as user data,
 * whereas sprite loads capture the image value and use it as the event's sender, so handlers can
 * tell whose sprite arrived. A missing UI-form manager or resource manager throws at the call,
 * before any request is made.
 */
#include "ui/ui_extension.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/errors.h"
#include "core/asset_utility.h"
#include "engine/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/sprite_asset.h"
#include "framework/ui/ui_component.h"
#include "ui/load_asset_event_args.h"
#include "ui/load_sprite_event_args.h"
#include "ui/lua_ui_form_logic.h"
#include "ui/object_ref.h"
#include "ui/service_lookup.h"

namespace Ruvo {
namespace fw = ruvo::framework;
namespace engine = ruvo::engine;
using fw::LoadResourceStatus;
using ruvo::bind::LuaValue;

namespace {

// Returns a reference so callers need no null check; the lookup is repeated at each call, so a
// manager registered later is found.
fw::UIComponent& RequireUI() {
  fw::UIComponent* ui = detail::ServiceOr(Game::UI());
  if (ui == nullptr) throw ruvo::NullReferenceError("UIExtension: there is no UI-form manager");
  return *ui;
}

fw::ResourceComponent& RequireResource() {
  fw::ResourceComponent* resource = detail::ServiceOr(Game::Resource());
  if (resource == nullptr) {
    throw ruvo::NullReferenceError("UIExtension: there is no resource manager");
  }
  return *resource;
}

// Without an event pool there is no one to tell; the record goes back to its pool.
void Fire(fw::EventSender sender, fw::GameEventArgs* record) {
  // The record is handed to the event component or released here, never both, so callers must not
  // touch it after calling Fire.
  if (fw::EventComponent* pool = detail::ServiceOr(Game::Event())) {
    pool->Fire(std::move(sender), record);
  } else {
    fw::ReferencePool::Release(record);
  }
}

// Script values travel as themselves; anything else a host caller passed reads as nil.
LuaValue ScriptValue(const std::any& userData) {
  // The pointer form of any_cast gives null for an empty or differently typed value, where the
  // reference form would throw.
  const auto* value = std::any_cast<LuaValue>(&userData);
  return value != nullptr ? *value : LuaValue();
}

fw::EventSender ImageSender(const LuaValue& image) {
  // A nil image gives an empty sender rather than a shared value that holds nil.
  if (image.IsNil()) return {};
  return fw::EventSender::Shared(std::make_shared<const LuaValue>(image));
}

// A fade of a value between its present one (read at the first advance) and `target`.
template <class T, class Get, class Set>
UIExtension::TimedStep Fade(T& target, float to, float duration, Get get, Set set,
                            std::function<void()> done) {
  struct State {
    bool started = false;
    float t = 0.0f;
    float from = 0.0f;
  };
  // The step may outlive its target, so it holds a tracked reference, not the raw one. It is
  // mutable because `state` lives inside the closure and carries the progress from one advance to
  // the next.
  return [ref = detail::ObjectRef<T>(&target), to, duration, get, set, done = std::move(done),
          state = State{}]() mutable {
    T* object = ref.Get();
    // A target destroyed midway ends the step quietly: `done` is not called.
    if (object == nullptr) return engine::StepWait::Done();
    if (!state.started) {
      state.started = true;
      state.from = get(*object);
    }
    // From 0 to 1 over 0.5 s with frames of 0.25 s, the first advance sets 0.5 and the second sets
    // 1; the third finds t at 0.5, sets the target again, calls `done` and ends. A duration of 0
    // skips this branch, so nothing divides by zero and the target is set on the first advance.
    if (state.t < duration) {
      state.t += object->GetEngine().GetTime().DeltaTime();
      // The clamp keeps a long frame from overshooting: t = 0.4 with a duration of 0.3 gives 1,
      // not 1.33.
      const float k = std::min(1.0f, std::max(0.0f, state.t / duration));
      set(*object, state.from + (to - state.from) * k);
      return engine::StepWait::NextFrame();
    }
    set(*object, to);
    // Runs after the exact target is set, so the callback sees the final value. SmoothValue passes
    // an empty function, hence the test.
    if (done) done();
    return engine::StepWait::Done();
  };
}

}  // namespace

int UIExtension::Open(const std::string& name, const std::string& group, LuaValue userdata) {
  std::any data;
  // Nil is passed on as an empty std::any, so "no user data" looks the same from scripts as from
  // host callers.
  if (!userdata.IsNil()) data = std::move(userdata);
  return RequireUI().OpenUIForm(name, group, 0, false, std::move(data));
}

bool UIExtension::CloseUIForm(LuaUIFormLogic* uiForm) {
  if (uiForm == nullptr) throw ruvo::NullReferenceError("CloseUIForm: the form is nil");
  return RequireUI().CloseUIForm(uiForm);
}

// One set of callbacks serves every LoadAsset call. That works because they capture nothing:
// whatever differs per request comes in through the arguments and the user data.
const fw::LoadAssetCallbacks& UIExtension::AssetCallbacks() {
  static const fw::LoadAssetCallbacks callbacks{
      [](const std::string& assetName, const fw::AssetHandle& asset, float duration,
         const std::any& userData) {
        // A load can report success with an empty handle; handlers then get the failure event, so
        // a success event always carries an asset.
        if (asset) {
          Fire(nullptr, LoadAssetSuccessEventArgs::Create(assetName, asset, duration,
                                                          ScriptValue(userData)));
        } else {
          Fire(nullptr,
               LoadAssetFailureEventArgs::Create(
                   assetName, LoadResourceStatus::NotExist,
                   fw::Log::Format("load asset:{0}, failed", assetName), ScriptValue(userData)));
        }
      },
      [](const std::string& assetName, LoadResourceStatus status, const std::string& message,
         const std::any& userData) {
        Fire(nullptr,
             LoadAssetFailureEventArgs::Create(assetName, status, message, ScriptValue(userData)));
      }};
  return callbacks;
}

void UIExtension::LoadAsset(const std::string& assetpath, LuaValue args, int priority) {
  std::any data;
  if (!args.IsNil()) data = std::move(args);
  RequireResource().LoadAsset(assetpath, priority, AssetCallbacks(), std::move(data));
}

void UIExtension::LoadSprite(const std::string& spriteName, LuaValue image, int priority) {
  // Built per call, unlike AssetCallbacks, because the events need the name as the caller gave it,
  // not the resolved path, and the image as sender.
  fw::LoadAssetCallbacks callbacks{
      [spriteName, image](const std::string&, const fw::AssetHandle& asset, float duration,
                          const std::any&) {
        // An asset that loads but holds no sprite is reported as NotExist.
        if (asset && asset->sprite) {
          Fire(ImageSender(image), LoadSpriteSuccessEventArgs::Create(spriteName, {}, asset->sprite,
                                                                      nullptr, duration, {}));
        } else {
          Fire(ImageSender(image), LoadSpriteFailureEventArgs::Create(
                                       spriteName, {}, LoadResourceStatus::NotExist,
                                       fw::Log::Format("load sprite:{0}, failed", spriteName), {}));
        }
      },
      [spriteName, image](const std::string&, LoadResourceStatus status, const std::string& message,
                          const std::any&) {
        Fire(ImageSender(image),
             LoadSpriteFailureEventArgs::Create(spriteName, {}, status, message, {}));
      }};
  RequireResource().LoadAsset(AssetUtility::GetUIImagePath(spriteName), priority,
                              std::move(callbacks));
}

// Splits at the last slash: "Icons/Items/sword.png" gives the atlas "Icons/Items.spriteatlas" and
// the sprite "sword". A name without a slash throws.
UIExtension::AtlasSpriteName UIExtension::SplitAtlasSpriteName(const std::string& assetName) {
  const auto slash = assetName.rfind('/');
  if (slash == std::string::npos) {
    throw ruvo::ArgumentError("LoadSpriteFromAtlas: '" + assetName +
                              "' has no '/', so it names no atlas; give it as Atlas/sprite");
  }
  const auto dot = assetName.rfind('.');
  // A dot counts as an extension only after the last slash. In "v1.2/sword" the dot is at 2 and
  // the slash at 4, so the sprite name runs to the end and stays "sword".
  const std::size_t end = dot != std::string::npos && dot > slash ? dot : assetName.size();
  return {fw::Log::Format("{0}{1}", assetName.substr(0, slash), ".spriteatlas"),
          assetName.substr(slash + 1, end - slash - 1)};
}

void UIExtension::LoadSpriteFromAtlas(const std::string& assetName, LuaValue image, int priority) {
  // Splitting comes first, so a malformed name throws at the call and never becomes a failure
  // event.
  AtlasSpriteName names = SplitAtlasSpriteName(assetName);
  fw::ResourceComponent& resource = RequireResource();
  fw::LoadAssetCallbacks callbacks{
      [assetName, names, image](const std::string&, const fw::AssetHandle& asset, float duration,
                                const std::any&) {
        const auto& [atlasName, spriteName] = names;
        // The asset may be empty or of another kind; both are reported against the atlas before
        // any sprite lookup.
        if (!asset || !asset->atlas) {
          Fire(ImageSender(image),
               LoadSpriteFailureEventArgs::Create(
                   spriteName, atlasName, LoadResourceStatus::NotExist,
                   fw::Log::Format("load sprite altas:{0}, failed", assetName), {}));
          return;
        }
        fw::Sprite* sprite = asset->atlas->GetSprite(spriteName);
        if (sprite == nullptr) {
          Fire(ImageSender(image),
               LoadSpriteFailureEventArgs::Create(
                   spriteName, atlasName, LoadResourceStatus::NotExist,
                   fw::Log::Format("load sprite altas:{0}, failed. sprite:{1} is not in altas:{2}",
                                   assetName, spriteName, atlasName),
                   {}));
          return;
        }
        // The sprite lives inside its atlas: share the atlas's ownership.
        std::shared_ptr<fw::Sprite> shared(asset->atlas, sprite);
        // Because `shared` counts as an owner of the atlas, a handler that keeps only the sprite
        // still keeps the atlas alive.
        Fire(ImageSender(image),
             LoadSpriteSuccessEventArgs::Create(spriteName, atlasName, std::move(shared),
                                                asset->atlas, duration, {}));
      },
      [names, image](const std::string&, LoadResourceStatus status, const std::string& message,
                     const std::any&) {
        Fire(ImageSender(image), LoadSpriteFailureEventArgs::Create(
                                     names.spriteName, names.atlasName, status, message, {}));
      }};
  // The lambdas captured copies of `names`, so it is still intact here. Only the atlas is
  // requested; the sprite is looked up once it arrives.
  resource.LoadAsset(AssetUtility::GetUIImagePath(names.atlasName), priority, std::move(callbacks));
}

// Nothing changes until the returned step is advanced, and the starting alpha is read then, not
// here.
UIExtension::TimedStep UIExtension::FadeToAlpha(engine::CanvasGroup& canvasGroup, float alpha,
                                                float duration, std::function<void()> CoOver) {
  return Fade(
      canvasGroup, alpha, duration, [](const engine::CanvasGroup& g) { return g.Alpha(); },
      [](engine::CanvasGroup& g, float v) { g.SetAlpha(v); }, std::move(CoOver));
}

UIExtension::TimedStep UIExtension::SmoothValue(engine::Slider& slider, float value,
                                                float duration) {
  return Fade(
      slider, value, duration, [](const engine::Slider& s) { return s.Value(); },
      [](engine::Slider& s, float v) { s.SetValue(v); }, {});
}

}  // namespace Ruvo
