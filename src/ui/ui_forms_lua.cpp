/*
 * Describes the forms, their load events and the fades to the script binder, one helper per topic,
 * which BindUIForms runs in turn. Thin lambdas adapt script calls to the C++ signatures: they fill
 * in left-out arguments, turn nil into an error or an empty value, and check status numbers. The
 * real work stays in the bound classes; nothing is opened, loaded or faded while binding. The
 * names and argument orders given here are what scripts call, so changing one breaks the scripts
 * that use it.
 */
#include "ui/ui_forms_lua.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "framework/resource/sprite_asset.h"
#include "framework/ui/ui_form_logic.h"
#include "script/bind/bind.h"
#include "script/engine_objects_lua.h"
#include "script/lua_call_static.h"
#include "ui/load_asset_event_args.h"
#include "ui/load_sprite_event_args.h"
#include "ui/lua_gui_group_helper.h"
#include "ui/lua_ui_form_logic.h"
#include "ui/sprite_atlas_loader.h"
#include "ui/ui_extension.h"

namespace Ruvo {
namespace bind = ruvo::bind;
namespace engine = ruvo::engine;
namespace fw = ruvo::framework;
using bind::LuaValue;

namespace {

using TimedStep = bind::ScriptTimedStep;

// Checks a status number from a script before the cast, since a cast alone would let through
// values that match no enumerator: -1 raises here instead of ending up in an event. The upper
// bound follows AssetError, but the 5 in the message is fixed text and has to be kept in step with
// the enum by hand.
fw::LoadResourceStatus ToStatus(int status) {
  if (status < 0 || status > static_cast<int>(fw::LoadResourceStatus::AssetError)) {
    throw ruvo::ArgumentOutOfRangeError("Load status " + std::to_string(status) +
                                        " is not one of 0 to 5.");
  }
  return static_cast<fw::LoadResourceStatus>(status);
}

// Turns a nil argument into a script error before a reference is formed from it. `what` opens the
// message, so a missing slider reads "SmoothValue: the slider is nil".
template <class T>
T& Require(T* object, const char* what) {
  if (object == nullptr) throw ruvo::NullReferenceError(std::string(what) + " is nil");
  return *object;
}

void BindSprites(bind::LuaEnv& env) {
  // The properties of sprites and atlases are bound to a getter alone, with no setter beside it.
  bind::Class<fw::Sprite>(env, "Ruvo.Engine.Sprite")
      .Property("name", &fw::Sprite::Name)
      .Property("width", &fw::Sprite::Width)
      .Property("height", &fw::Sprite::Height);
  bind::Class<fw::SpriteAtlas>(env, "Ruvo.Engine.SpriteAtlas")
      .Property("name", &fw::SpriteAtlas::Name)
      .Property("spriteCount", &fw::SpriteAtlas::SpriteCount)
      .Method("GetSprite",
              [](const fw::SpriteAtlas& a, const std::string& name) { return a.GetSprite(name); });
}

// Default arguments are not part of a C++ function's type, so a bound member pointer takes the
// full argument list only. Each shorter call that scripts may make therefore has its own overload:
// GetControl with two, three or four arguments, Close with or without `ignoreFade`. A new
// defaulted parameter needs another overload here.
void BindFormLogic(bind::LuaEnv& env) {
  using L = LuaUIFormLogic;
  bind::Class<L, fw::UIFormLogic, engine::Component>(env, "Ruvo.LuaUIFormLogic")
      .Constant("DepthFactor", L::DepthFactor)
      .Property("LastOnOpenArgs", &L::LastOnOpenArgs)
      .Property("OriginalDepth", &L::OriginalDepth)
      .Property("Depth", &L::Depth)
      .Field("mLuaTable", &L::mLuaTable)
      .Property("UIName", &L::UIName)
      .Property("UIPath", &L::UIPath)
      .Method("GetControl", [](L& self, const std::string& typeName,
                               const std::string& uri) { return self.GetControl(typeName, uri); })
      .Method(
          "GetControl",
          [](L& self, const std::string& typeName, const std::string& uri,
             engine::Transform* findTrans) { return self.GetControl(typeName, uri, findTrans); })
      .Method("GetControl",
              [](L& self, const std::string& typeName, const std::string& uri,
                 engine::Transform* findTrans,
                 bool isLog) { return self.GetControl(typeName, uri, findTrans, isLog); })
      .Method("ClearLuaTableCache", &L::ClearLuaTableCache)
      .Method("Close", [](L& self) { self.Close(); })
      .Method("Close", [](L& self, bool ignoreFade) { self.Close(ignoreFade); })
      .Method("FadeIn", &L::FadeIn)
      .Method("PlayUISound", [](L& self, const std::string& sfx) { self.PlayUISound(sfx); })
      .Method("PlayUISound", &L::PlayUISound)
      .StaticFunction("SetMainFont", [](std::optional<std::string> font) {
        // A nil font arrives as an empty optional and is passed on as an empty string, so
        // SetMainFont cannot tell nil from "".
        L::SetMainFont(font.value_or(std::string()));
      });

  bind::Class<LuaGuiGroupHelper, engine::Component>(env, "Ruvo.LuaGuiGroupHelper")
      .Constant("DepthFactor", LuaGuiGroupHelper::DepthFactor)
      .Property("Depth", &LuaGuiGroupHelper::Depth)
      .Method("SetDepth", &LuaGuiGroupHelper::SetDepth);
}

// The shorter overloads call the C++ function with the arguments left out, so the defaults live in
// ui_extension.h alone: LoadSprite(name) runs at priority 100, LoadSpriteFromAtlas(name) at 10000.
// The overload bound by plain function pointer is the one that takes every argument.
void BindUIExtension(bind::LuaEnv& env) {
  bind::Class<UIExtension>(env, "Ruvo.UIExtension")
      .StaticFunction("Open",
                      [](const std::string& name, const std::string& group) {
                        // Leaving out the user data gives the form nil, the same as passing nil to
                        // the longer overload.
                        return UIExtension::Open(name, group);
                      })
      .StaticFunction("Open", &UIExtension::Open)
      .StaticFunction("CloseUIForm",
                      [](LuaUIFormLogic* uiForm) { return UIExtension::CloseUIForm(uiForm); })
      .StaticFunction("LoadAsset", [](const std::string& path) { UIExtension::LoadAsset(path); })
      .StaticFunction("LoadAsset", [](const std::string& path,
                                      LuaValue args) { UIExtension::LoadAsset(path, args); })
      .StaticFunction("LoadAsset", &UIExtension::LoadAsset)
      .StaticFunction("LoadSprite", [](const std::string& name) { UIExtension::LoadSprite(name); })
      .StaticFunction("LoadSprite", [](const std::string& name,
                                       LuaValue image) { UIExtension::LoadSprite(name, image); })
      .StaticFunction("LoadSprite", &UIExtension::LoadSprite)
      .StaticFunction("LoadSpriteFromAtlas",
                      [](const std::string& name) { UIExtension::LoadSpriteFromAtlas(name); })
      .StaticFunction("LoadSpriteFromAtlas",
                      [](const std::string& name, LuaValue image) {
                        UIExtension::LoadSpriteFromAtlas(name, image);
                      })
      .StaticFunction("LoadSpriteFromAtlas", &UIExtension::LoadSpriteFromAtlas)
      .StaticFunction("FadeToAlpha",
                      [](engine::CanvasGroup* group, float alpha, float duration) {
                        // The fade is returned as a step for the script to start; the call itself
                        // moves nothing. Require runs first, so a nil group raises in the script's
                        // own call and not later in a frame's step pass.
                        return TimedStep{UIExtension::FadeToAlpha(
                            Require(group, "FadeToAlpha: the canvas group"), alpha, duration)};
                      })
      .StaticFunction("FadeToAlpha",
                      [](engine::CanvasGroup* group, float alpha, float duration,
                         std::function<void()> coOver) {
                        // The completion function is moved into the step, which has to hold it
                        // until the fade ends, long after this lambda has returned.
                        return TimedStep{UIExtension::FadeToAlpha(
                            Require(group, "FadeToAlpha: the canvas group"), alpha, duration,
                            std::move(coOver))};
                      })
      .StaticFunction("SmoothValue", [](engine::Slider* slider, float value, float duration) {
        return TimedStep{
            UIExtension::SmoothValue(Require(slider, "SmoothValue: the slider"), value, duration)};
      });
}

// Binds the four load events in one shape: a Create function for scripts, the EventId constant,
// the same id as a property of the record, the fields, and Clear. The user data is passed through
// as a script value, so whatever a script gives to Create comes back from UserData in its own
// type.
void BindRecords(bind::LuaEnv& env) {
  using AS = LoadAssetSuccessEventArgs;
  bind::Class<AS>(env, "Ruvo.LoadAssetSuccessEventArgs")
      .StaticFunction("Create",
                      [](const std::string& assetName, std::optional<std::string> asset,
                         float duration, LuaValue userData) {
                        // Without asset bytes the handle stays empty, and the Asset property of
                        // the record then reads as nil.
                        fw::AssetHandle handle;
                        if (asset) {
                          // Wraps the script's bytes in a LoadedAsset of their own, named after
                          // the asset, because the record holds a shared handle and not a string.
                          // The last two members are left null: an asset made here carries bytes
                          // only.
                          handle = std::make_shared<const fw::LoadedAsset>(
                              fw::LoadedAsset{assetName, std::move(*asset), nullptr, nullptr});
                        }
                        return AS::CreateOwned(assetName, std::move(handle), duration,
                                               std::move(userData));
                      })
      .Constant("EventId", AS::EventId())
      .Property("Id", [](const AS& e) { return e.Id(); })
      .Property("AssetName", &AS::AssetName)
      // Scripts read an asset as its bytes (a Lua string); sprites come through LoadSprite.
      .Property("Asset",
                [](const AS& e) -> std::optional<std::string> {
                  // The handle is empty in a record created with a nil asset, so it is tested
                  // before it is followed.
                  if (!e.Asset()) return std::nullopt;
                  // Each read copies all the bytes into a new string; a script that needs a large
                  // asset more than once does better to keep it in a local variable.
                  return e.Asset()->bytes;
                })
      .Property("Duration", &AS::Duration)
      .Property("UserData", &AS::UserData)
      .Method("Clear", &AS::Clear);

  using AF = LoadAssetFailureEventArgs;
  bind::Class<AF>(env, "Ruvo.LoadAssetFailureEventArgs")
      .StaticFunction("Create",
                      [](const std::string& assetName, int status, const std::string& message,
                         LuaValue userData) {
                        // ToStatus runs before CreateOwned, so a number out of range raises and no
                        // record is made. The Status property casts back to int, so scripts read
                        // the number they passed in.
                        return AF::CreateOwned(assetName, ToStatus(status), message,
                                               std::move(userData));
                      })
      .Constant("EventId", AF::EventId())
      .Property("Id", [](const AF& e) { return e.Id(); })
      .Property("AssetName", &AF::AssetName)
      .Property("Status", [](const AF& e) { return static_cast<int>(e.Status()); })
      .Property("Message", &AF::Message)
      .Property("UserData", &AF::UserData)
      .Method("Clear", &AF::Clear);

  using SS = LoadSpriteSuccessEventArgs;
  // Unlike the asset event, Create takes the sprite and the atlas as pointers to existing objects
  // and builds neither of them.
  bind::Class<SS>(env, "Ruvo.LoadSpriteSuccessEventArgs")
      .StaticFunction(
          "Create",
          [](const std::string& spriteName, const std::string& atlasName, fw::Sprite* sprite,
             fw::SpriteAtlas* atlas, float duration, LuaValue userData) {
            return SS::CreateOwned(spriteName, atlasName, sprite, atlas, duration,
                                   std::move(userData));
          })
      .Constant("EventId", SS::EventId())
      .Property("Id", [](const SS& e) { return e.Id(); })
      .Property("SpriteName", &SS::SpriteName)
      .Property("AtlasName", &SS::AtlasName)
      .Property("Sprite", [](const SS& e) { return e.Sprite(); })
      .Property("SpriteAtlas", [](const SS& e) { return e.SpriteAtlas(); })
      .Property("Duration", &SS::Duration)
      .Property("UserData", &SS::UserData)
      .Method("Clear", &SS::Clear);

  using SF = LoadSpriteFailureEventArgs;
  bind::Class<SF>(env, "Ruvo.LoadSpriteFailureEventArgs")
      .StaticFunction("Create",
                      [](const std::string& spriteName, const std::string& atlasName, int status,
                         const std::string& message, LuaValue userData) {
                        // The status gets the same range check as in the asset failure event.
                        return SF::CreateOwned(spriteName, atlasName, ToStatus(status), message,
                                               std::move(userData));
                      })
      .Constant("EventId", SF::EventId())
      .Property("Id", [](const SF& e) { return e.Id(); })
      .Property("SpriteName", &SF::SpriteName)
      .Property("AtlasName", &SF::AtlasName)
      .Property("Status", [](const SF& e) { return static_cast<int>(e.Status()); })
      .Property("Message", &SF::Message)
      .Property("UserData", &SF::UserData)
      .Method("Clear", &SF::Clear);

  // LuaCallStatic is told of the record types separately from the class bindings above. A new
  // event record needs both: a bind::Class block and a line here.
  LuaCallStatic::RegisterRecordType<AS>();
  LuaCallStatic::RegisterRecordType<AF>();
  LuaCallStatic::RegisterRecordType<SS>();
  LuaCallStatic::RegisterRecordType<SF>();
}

}  // namespace

void BindUIForms(bind::LuaEnv& env) {
  // This goes into the global component registry, while the calls below work on `env`.
  LuaUIFormLogic::Register(engine::ComponentRegistry::Global());
  // The engine objects are bound ahead of the classes below, which name engine::Component as a
  // base and take transforms, canvas groups and sliders as arguments.
  bind::BindEngineObjects(env);
  BindSprites(env);
  BindFormLogic(env);
  BindUIExtension(env);
  BindRecords(env);
  bind::Class<SpriteAtlasLoader, engine::Component>(env, "SpriteAtlasLoader")
      .StaticFunction("Get", &SpriteAtlasLoader::Get)
      .StaticFunction("Clear", &SpriteAtlasLoader::Clear);
}

}  // namespace Ruvo
