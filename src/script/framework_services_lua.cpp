/*
 * Describes the framework's C++ services to a Lua environment, so that scripts can read their
 * state and call a chosen part of their methods. BindFrameworkServices is the way in: it binds the
 * event, localization, base and setting classes itself, then runs one helper for each remaining
 * service. A helper binds the component class and, where there are some, the group, form, pool or
 * event record classes that belong with it. No service object is created here; the calls only add
 * class descriptions to the given environment. Web requests go one step further, because their
 * answers come back as events: their record types are also registered with LuaCallStatic, which
 * hands events to script functions.
 */
#include "script/framework_services_lua.h"

#include <any>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/entity/entity_component.h"
#include "framework/entity/entity_group.h"
#include "framework/entity/entity_logic.h"
#include "framework/event/event_component.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/object_pool/object_pool_component.h"
#include "framework/procedure/fsm.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/service/base_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/sound/sound_group.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/ui/ui_group.h"
#include "framework/web/web_request_component.h"
#include "framework/web/web_request_events.h"
#include "script/bind/bind.h"
#include "script/lua_call_static.h"

namespace Ruvo {
namespace bind = ruvo::bind;

namespace {

// Both properties have a getter and no setter, so a script can watch the procedure flow but cannot
// switch procedures through this class.
void BindProcedureService(bind::LuaEnv& env) {
  using ruvo::framework::ProcedureComponent;
  // Procedures are host objects of several modules; scripts see the current one by type name.
  bind::Class<ProcedureComponent>(env, "Ruvo.ProcedureComponent")
      .Property("CurrentProcedureName",
                [](const ProcedureComponent& self) -> std::string {
                  // The pointer is read once, so the null test and the use below see the same
                  // procedure. With no current procedure the script gets an empty string, not nil
                  // or an error.
                  const auto* current = self.CurrentProcedure();
                  // typeid is applied to the object and not to the pointer, so that for a
                  // polymorphic class it names the concrete procedure; typeid(current) would yield
                  // the same pointer type whichever procedure runs.
                  return current ? ruvo::framework::Fsm::TypeName(typeid(*current)) : "";
                })
      .Property("CurrentProcedureTime", &ProcedureComponent::CurrentProcedureTime);
}

// Binds the group class along with the component, because GetSoundGroup hands groups to scripts.
// Scripts can query and stop sounds here, but no method starts one.
void BindSoundService(bind::LuaEnv& env) {
  using ruvo::framework::SoundComponent;
  using ruvo::framework::SoundGroup;
  // A Property with one accessor can only be read; a second accessor makes it writable. So scripts
  // may change Mute and Volume of a group, while its name and counts stay under the control of the
  // framework.
  bind::Class<SoundGroup>(env, "Ruvo.SoundGroup")
      .Property("Name", &SoundGroup::Name)
      .Property("SoundAgentCount", &SoundGroup::SoundAgentCount)
      .Property("PlayingSoundCount", &SoundGroup::PlayingSoundCount)
      .Property("Mute", &SoundGroup::Mute, &SoundGroup::SetMute)
      .Property("Volume", &SoundGroup::Volume, &SoundGroup::SetVolume);
  // IsPlayingSound is derived from a lookup: a serial id counts as playing when FindSound returns
  // a sound for it. Sounds still being loaded have their own query, IsLoadingSound.
  bind::Class<SoundComponent>(env, "Ruvo.SoundComponent")
      .Property("SoundGroupCount", &SoundComponent::SoundGroupCount)
      .Method("HasSoundGroup", [](const SoundComponent& self,
                                  const std::string& name) { return self.HasSoundGroup(name); })
      .Method("GetSoundGroup", [](const SoundComponent& self,
                                  const std::string& name) { return self.GetSoundGroup(name); })
      .Method("IsPlayingSound", [](const SoundComponent& self,
                                   int serialId) { return self.FindSound(serialId) != nullptr; })
      .Method("IsLoadingSound", &SoundComponent::IsLoadingSound)
      .Method("StopSound",
              [](SoundComponent& self, int serialId, std::optional<float> fadeOutSeconds) {
                // An empty optional stands for a fade time the script did not give and becomes 0
                // seconds. Stopping sound 7 without one calls StopSound(7, 0.0f); with 1.5 it
                // calls StopSound(7, 1.5f).
                return self.StopSound(serialId, fadeOutSeconds.value_or(0.0f));
              })
      .Method("StopAllLoadedSounds",
              [](SoundComponent& self, std::optional<float> fadeOutSeconds) {
                // Uses the same default as StopSound: without a fade time, 0.0f is passed for all
                // loaded sounds.
                self.StopAllLoadedSounds(fadeOutSeconds.value_or(0.0f));
              })
      .Method("StopAllLoadingSounds", &SoundComponent::StopAllLoadingSounds);
}

// Apart from InitResources, everything bound here is a query. The mode and the loaded asset count
// are cast to int so that scripts receive plain numbers.
void BindResourceService(bind::LuaEnv& env) {
  using ruvo::framework::ResourceComponent;
  // Modes pass as their numbers, as enumerations do everywhere.
  bind::Class<ResourceComponent>(env, "Ruvo.ResourceComponent")
      .Property(
          "ResourceMode",
          [](const ResourceComponent& self) { return static_cast<int>(self.GetResourceMode()); })
      .Property("EditorResourceMode", &ResourceComponent::EditorResourceMode)
      .Property("CurrentVariant", &ResourceComponent::CurrentVariant)
      .Property("ReadOnlyPath", &ResourceComponent::ReadOnlyPath)
      .Property("ReadWritePath", &ResourceComponent::ReadWritePath)
      .Property("ResourcesReady", &ResourceComponent::ResourcesReady)
      .Property(
          "LoadedAssetCount",
          [](const ResourceComponent& self) { return static_cast<int>(self.LoadedAssetCount()); })
      .Method("InitResources", &ResourceComponent::InitResources)
      .Method("HasAsset", [](const ResourceComponent& self, const std::string& name) {
        // Reduces the several results of the C++ query to one boolean. Only AssetOnDisk gives
        // true, so false means "not reported as on disk" and does not tell the script which other
        // result it was.
        return self.HasAsset(name) == ruvo::framework::HasAssetResult::AssetOnDisk;
      });
}

// Lets scripts look up entities and their groups and hide an entity by id. No method for showing
// an entity is bound, so that has to start from C++ code or another binding.
void BindEntityService(bind::LuaEnv& env) {
  using ruvo::framework::EntityComponent;
  using ruvo::framework::EntityGroup;
  using ruvo::framework::EntityLogic;
  // All four properties are getters, so a script can identify an entity and test Available but
  // cannot alter the entity through this class.
  bind::Class<EntityLogic>(env, "Ruvo.EntityLogic")
      .Property("Id", &EntityLogic::Id)
      .Property("EntityAssetName", &EntityLogic::EntityAssetName)
      .Property("EntityGroupName", &EntityLogic::EntityGroupName)
      .Property("Available", &EntityLogic::Available);
  // The instance settings are readable only, unlike the similar ones on ObjectPoolBase below,
  // which also have setters.
  bind::Class<EntityGroup>(env, "Ruvo.EntityGroup")
      .Property("Name", &EntityGroup::Name)
      .Property("EntityCount", &EntityGroup::EntityCount)
      .Property("LoadingEntityCount", &EntityGroup::LoadingEntityCount)
      .Property("PooledInstanceCount", &EntityGroup::PooledInstanceCount)
      .Property("InstanceCapacity", &EntityGroup::InstanceCapacity)
      .Property("InstanceExpireTime", &EntityGroup::InstanceExpireTime)
      .Property("InstanceAutoReleaseInterval", &EntityGroup::InstanceAutoReleaseInterval)
      .Property("InstancePriority", &EntityGroup::InstancePriority);
  // HideEntity is wrapped so that scripts pass the id and nothing else. A script that wants to
  // tell a loaded entity from one on its way has two separate queries, HasEntity and
  // IsLoadingEntity.
  bind::Class<EntityComponent>(env, "Ruvo.EntityComponent")
      .Property("EntityCount", &EntityComponent::EntityCount)
      .Property("EntityGroupCount", &EntityComponent::EntityGroupCount)
      .Method("HasEntity", &EntityComponent::HasEntity)
      .Method("IsLoadingEntity", &EntityComponent::IsLoadingEntity)
      .Method("GetEntity", &EntityComponent::GetEntity)
      .Method("HideEntity",
              [](EntityComponent& self, int entityId) { return self.HideEntity(entityId); })
      .Method("HasEntityGroup", [](const EntityComponent& self,
                                   const std::string& name) { return self.HasEntityGroup(name); })
      .Method("GetEntityGroup", [](const EntityComponent& self, const std::string& name) {
        // The lambda fixes the script-side signature to one string, independent of how the C++
        // method declares its parameter.
        return self.GetEntityGroup(name);
      });
}

// User data from scripts travels as the script value itself; nil is no user data.
std::any ScriptUserData(bind::LuaValue value) {
  // Nil becomes an empty std::any, so has_value() is false on the C++ side. Other values,
  // including false and 0, are kept: the std::any then holds a bind::LuaValue, and a reader must
  // any_cast to exactly that type to get it back.
  if (value.Type() == LUA_TNIL) return {};
  return value;
}

// Binds forms, groups and the component that manages them. Several component methods are
// registered more than once under one name, with a lambda for each parameter list, so a form can
// be named by serial id and, depending on the method, by asset name or by the form object.
void BindUIService(bind::LuaEnv& env) {
  using ruvo::framework::UIComponent;
  using ruvo::framework::UIFormLogic;
  using ruvo::framework::UIGroup;
  // Scripts only read a form's state here. Closing or refocusing a form goes through UIComponent,
  // which takes either the form or its SerialId.
  bind::Class<UIFormLogic>(env, "Ruvo.UIFormLogic")
      .Property("SerialId", &UIFormLogic::SerialId)
      .Property("UIFormAssetName", &UIFormLogic::UIFormAssetName)
      .Property("UIGroupName", &UIFormLogic::UIGroupName)
      .Property("DepthInUIGroup", &UIFormLogic::DepthInUIGroup)
      .Property("PauseCoveredUIForm", &UIFormLogic::PauseCoveredUIForm)
      .Property("Available", &UIFormLogic::Available)
      .Property("Paused", &UIFormLogic::Paused)
      .Property("Covered", &UIFormLogic::Covered);
  // Depth and Pause can be set by scripts; the form count and the current form follow from what is
  // open and have no setter.
  bind::Class<UIGroup>(env, "Ruvo.UIGroup")
      .Property("Name", &UIGroup::Name)
      .Property("Depth", &UIGroup::Depth, &UIGroup::SetDepth)
      .Property("Pause", &UIGroup::Pause, &UIGroup::SetPause)
      .Property("UIFormCount", &UIGroup::UIFormCount)
      .Property("CurrentUIForm", &UIGroup::CurrentUIForm);
  // When adding another variant of a name, keep its parameter list distinct from those already
  // there: the existing ones differ in the number of arguments or in type, such as int against
  // string.
  bind::Class<UIComponent>(env, "Ruvo.UIComponent")
      .Property("UIGroupCount", &UIComponent::UIGroupCount)
      .Method("HasUIGroup", [](const UIComponent& self,
                               const std::string& name) { return self.HasUIGroup(name); })
      .Method("GetUIGroup", [](const UIComponent& self,
                               const std::string& name) { return self.GetUIGroup(name); })
      .Method("AddUIGroup", [](UIComponent& self, const std::string& name,
                               int depth) { return self.AddUIGroup(name, depth); })
      .Method("AddUIGroup",
              [](UIComponent& self, const std::string& name) { return self.AddUIGroup(name); })
      .Method("OpenUIForm",
              [](UIComponent& self, const std::string& asset, const std::string& group,
                 int priority, bool pauseCovered, bind::LuaValue userData) {
                // The full form: priority and pauseCovered come before the user data, as in the
                // C++ call. The script value is taken by value and moved on into the std::any.
                return self.OpenUIForm(asset, group, priority, pauseCovered,
                                       ScriptUserData(std::move(userData)));
              })
      .Method("OpenUIForm",
              [](UIComponent& self, const std::string& asset, const std::string& group,
                 bind::LuaValue userData) {
                // User data is the last C++ parameter, so the two before it must be spelled out.
                // OpenUIForm("Menu", "Main", t) becomes OpenUIForm("Menu", "Main", 0, false, t).
                // These literals do not follow the C++ method if its own defaults change; the
                // two-argument variant below does.
                return self.OpenUIForm(asset, group, 0, false, ScriptUserData(std::move(userData)));
              })
      .Method("OpenUIForm", [](UIComponent& self, const std::string& asset,
                               const std::string& group) { return self.OpenUIForm(asset, group); })
      .Method("CloseUIForm",
              [](UIComponent& self, int serialId) { return self.CloseUIForm(serialId); })
      .Method("CloseUIForm",
              [](UIComponent& self, const UIFormLogic& form) { return self.CloseUIForm(&form); })
      .Method("RefocusUIForm",
              [](UIComponent& self, int serialId) { return self.RefocusUIForm(serialId); })
      .Method("RefocusUIForm",
              [](UIComponent& self, const UIFormLogic& form) { return self.RefocusUIForm(&form); })
      .Method("CloseAllLoadedUIForms", [](UIComponent& self) { self.CloseAllLoadedUIForms(); })
      .Method("CloseAllLoadingUIForms", &UIComponent::CloseAllLoadingUIForms)
      .Method("HasUIForm",
              [](const UIComponent& self, int serialId) { return self.HasUIForm(serialId); })
      .Method("HasUIForm", [](const UIComponent& self,
                              const std::string& asset) { return self.HasUIForm(asset); })
      .Method("GetUIForm",
              [](const UIComponent& self, int serialId) { return self.GetUIForm(serialId); })
      .Method("GetUIForm", [](const UIComponent& self,
                              const std::string& asset) { return self.GetUIForm(asset); })
      .Method("IsLoadingUIForm",
              [](const UIComponent& self, int serialId) { return self.IsLoadingUIForm(serialId); })
      .Method("IsLoadingUIForm",
              [](const UIComponent& self, const std::string& asset) {
                // Asks by asset name, where the variant above asks by the serial id of one
                // particular opening.
                return self.IsLoadingUIForm(asset);
              })
      .Method("IsValidUIForm", [](const UIComponent& self, const UIFormLogic& form) {
        // Scripts pass the form object, and the C++ method takes a pointer; taking the address of
        // a reference means that pointer is not null.
        return self.IsValidUIForm(&form);
      });
}

// Gives scripts control over pooling: they can tune each pool and trigger releases, both on one
// pool and on the component as a whole.
void BindObjectPoolService(bind::LuaEnv& env) {
  using ruvo::framework::ObjectPoolBase;
  using ruvo::framework::ObjectPoolComponent;
  // Release is bound through two lambdas, one without a count and one with it, because a member
  // pointer stands for a single signature and carries no default arguments. Capacity, ExpireTime,
  // AutoReleaseInterval and Priority have setters; the name and the three counts do not.
  bind::Class<ObjectPoolBase>(env, "Ruvo.ObjectPoolBase")
      .Property("Name", &ObjectPoolBase::Name)
      .Property("Count", &ObjectPoolBase::Count)
      .Property("CanReleaseCount", &ObjectPoolBase::CanReleaseCount)
      .Property("SpawnedCount", &ObjectPoolBase::SpawnedCount)
      .Property("Capacity", &ObjectPoolBase::Capacity, &ObjectPoolBase::SetCapacity)
      .Property("ExpireTime", &ObjectPoolBase::ExpireTime, &ObjectPoolBase::SetExpireTime)
      .Property("AutoReleaseInterval", &ObjectPoolBase::AutoReleaseInterval,
                &ObjectPoolBase::SetAutoReleaseInterval)
      .Property("Priority", &ObjectPoolBase::Priority, &ObjectPoolBase::SetPriority)
      .Method("Release", [](ObjectPoolBase& self) { self.Release(); })
      .Method("Release", [](ObjectPoolBase& self, int count) { self.Release(count); })
      .Method("ReleaseAllUnused", &ObjectPoolBase::ReleaseAllUnused);
  // Count, Release and ReleaseAllUnused reuse names from ObjectPoolBase but call the component's
  // own methods, so a script must mind which of the two objects it holds.
  bind::Class<ObjectPoolComponent>(env, "Ruvo.ObjectPoolComponent")
      .Property("Count", &ObjectPoolComponent::Count)
      .Method("Release", &ObjectPoolComponent::Release)
      .Method("ReleaseAllUnused", &ObjectPoolComponent::ReleaseAllUnused);
}

}  // namespace

// Web requests from scripts: answers arrive as the two events, whose records carry what the
// script gave with the request.
void BindWebRequestService(bind::LuaEnv& env) {
  using ruvo::framework::WebRequestComponent;
  using ruvo::framework::WebRequestFailureEventArgs;
  using ruvo::framework::WebRequestOutcome;
  using ruvo::framework::WebRequestSuccessEventArgs;
  // Reads back what the data lambda below stored. The pointer form of any_cast yields null instead
  // of throwing when the user data is empty or of another type, for example when C++ code made the
  // request; the script then sees nil. Taking WebRequestOutcome lets the success and the failure
  // record share it.
  auto given = [](const WebRequestOutcome& e) {
    const auto* value = std::any_cast<bind::LuaValue>(&e.UserData());
    return value != nullptr ? *value : bind::LuaValue();
  };
  // The counterpart of the lambda above: nil leaves the std::any empty, and another value is moved
  // in as a bind::LuaValue. Both sides must agree on that stored type, or scripts would read nil
  // for their own data.
  auto data = [](bind::LuaValue userData) {
    std::any held;
    if (!userData.IsNil()) held = std::move(userData);
    return held;
  };
  // Three parameter lists are offered: uri; uri and user data; uri, body, content type and user
  // data. The helper lambdas are captured by value because the bound functions are called after
  // this function has returned.
  bind::Class<WebRequestComponent>(env, "Ruvo.WebRequestComponent")
      .Property("PendingCount", &WebRequestComponent::PendingCount)
      .Method("AddWebRequest", [](WebRequestComponent& self,
                                  const std::string& uri) { return self.AddWebRequest(uri); })
      .Method("AddWebRequest",
              [data](WebRequestComponent& self, const std::string& uri, bind::LuaValue userData) {
                // Passing nil as user data hands over an empty std::any.
                return self.AddWebRequest(uri, data(std::move(userData)));
              })
      .Method("AddWebRequest", [data](WebRequestComponent& self, const std::string& uri,
                                      std::string body, const std::string& contentType,
                                      bind::LuaValue userData) {
        // The body arrives as the lambda's own copy and is moved on, which spares a second copy of
        // what may be a large text.
        return self.AddWebRequest(uri, std::move(body), contentType, data(std::move(userData)));
      });
  // EventId is a constant of the class, so a script can subscribe before it has seen a record.
  // UserData goes through the given lambda and returns the script's own value, and Status is cast
  // to a plain number.
  bind::Class<WebRequestSuccessEventArgs>(env, "Ruvo.WebRequestSuccessEventArgs")
      .Constant("EventId", WebRequestSuccessEventArgs::EventId())
      .Property("SerialId", [](const WebRequestSuccessEventArgs& e) { return e.SerialId(); })
      .Property("WebRequestUri",
                [](const WebRequestSuccessEventArgs& e) { return e.WebRequestUri(); })
      .Property("UserData", [given](const WebRequestSuccessEventArgs& e) { return given(e); })
      .Property("Status",
                [](const WebRequestSuccessEventArgs& e) { return static_cast<int>(e.Status()); })
      .Method("GetWebResponseBytes",
              [](const WebRequestSuccessEventArgs& e) { return e.GetWebResponseBytes(); });
  // Offers the same members as the success record, plus ErrorMessage. Status and the response
  // bytes can be asked for here too, so a script can look at them after a failure.
  bind::Class<WebRequestFailureEventArgs>(env, "Ruvo.WebRequestFailureEventArgs")
      .Constant("EventId", WebRequestFailureEventArgs::EventId())
      .Property("SerialId", [](const WebRequestFailureEventArgs& e) { return e.SerialId(); })
      .Property("WebRequestUri",
                [](const WebRequestFailureEventArgs& e) { return e.WebRequestUri(); })
      .Property("UserData", [given](const WebRequestFailureEventArgs& e) { return given(e); })
      .Property("Status",
                [](const WebRequestFailureEventArgs& e) { return static_cast<int>(e.Status()); })
      .Property("ErrorMessage", &WebRequestFailureEventArgs::ErrorMessage)
      .Method("GetWebResponseBytes",
              [](const WebRequestFailureEventArgs& e) { return e.GetWebResponseBytes(); });
  // Without these registrations LuaCallStatic would find no call for the two types and pass nil to
  // the handlers. The table is shared by the whole process, so building another environment just
  // writes the same entries again, while the class bindings above are made for each environment.
  LuaCallStatic::RegisterRecordType<WebRequestSuccessEventArgs>();
  LuaCallStatic::RegisterRecordType<WebRequestFailureEventArgs>();
}

// Call this for each new environment before scripts that use these classes run in it, since the
// descriptions belong to the environment passed in.
void BindFrameworkServices(bind::LuaEnv& env) {
  using ruvo::framework::BaseComponent;
  using ruvo::framework::EventComponent;
  using ruvo::framework::Language;
  using ruvo::framework::LocalizationComponent;
  using ruvo::framework::SettingComponent;
  // Scripts get only counts from the event component itself; subscribing, unsubscribing and firing
  // go through LuaCallStatic, which wraps script functions as handlers.
  bind::Class<EventComponent>(env, "Ruvo.EventComponent")
      .Method("Count", &EventComponent::Count)
      .Property("EventCount", &EventComponent::EventCount);

  // Languages pass as their numbers; LanguageName gives the text.
  bind::Class<LocalizationComponent>(env, "Ruvo.LocalizationComponent")
      .Property("Language", &LocalizationComponent::GetLanguage,
                &LocalizationComponent::SetLanguage)
      .Property("SystemLanguage", &LocalizationComponent::GetSystemLanguage)
      .Property("Count", &LocalizationComponent::Count)
      .Method("HasRawString", &LocalizationComponent::HasRawString)
      .Method("GetRawString", &LocalizationComponent::GetRawString)
      .Method(
          "GetString",
          [](const LocalizationComponent& self, const std::string& key,
             const std::vector<std::string>& args) { return self.GetStringWithArgs(key, args); })
      .Method("GetString", [](const LocalizationComponent& self,
                              const std::string& key) { return self.GetString(key); })
      .StaticFunction("LanguageName", [](Language language) {
        // The explicit std::string gives the binding a value that owns its text. As a static
        // function it needs no component, just the language number.
        return std::string(ruvo::framework::LanguageName(language));
      });

  // GameSpeed can be written directly, but the paused state has only a getter: scripts change it
  // through PauseGame and ResumeGame.
  bind::Class<BaseComponent>(env, "Ruvo.BaseComponent")
      .Property("EditorResourceMode", &BaseComponent::EditorResourceMode)
      .Property("GameSpeed", &BaseComponent::GameSpeed, &BaseComponent::SetGameSpeed)
      .Property("IsGamePaused", &BaseComponent::IsGamePaused)
      .Property("IsNormalGameSpeed", &BaseComponent::IsNormalGameSpeed)
      .Method("PauseGame", &BaseComponent::PauseGame)
      .Method("ResumeGame", &BaseComponent::ResumeGame)
      .Method("ResetNormalGameSpeed", &BaseComponent::ResetNormalGameSpeed);

  // The accessors are bound as plain member pointers, one per value type, so a script picks the
  // type through the method name. Save is a separate call, and nothing in this binding triggers it
  // after a Set or Remove.
  bind::Class<SettingComponent>(env, "Ruvo.SettingComponent")
      .Property("Count", &SettingComponent::Count)
      .Method("HasSetting", &SettingComponent::HasSetting)
      .Method("RemoveSetting", &SettingComponent::RemoveSetting)
      .Method("RemoveAllSettings", &SettingComponent::RemoveAllSettings)
      .Method("GetAllSettingNames", &SettingComponent::GetAllSettingNames)
      .Method("GetBool", &SettingComponent::GetBool)
      .Method("GetInt", &SettingComponent::GetInt)
      .Method("GetFloat", &SettingComponent::GetFloat)
      .Method("GetString", &SettingComponent::GetString)
      .Method("SetBool", &SettingComponent::SetBool)
      .Method("SetInt", &SettingComponent::SetInt)
      .Method("SetFloat", &SettingComponent::SetFloat)
      .Method("SetString", &SettingComponent::SetString)
      .Method("Save", &SettingComponent::Save);

  // Each helper covers one service. A new helper has to be called here as well, or its classes
  // stay unknown to scripts.
  BindProcedureService(env);
  BindSoundService(env);
  BindResourceService(env);
  BindEntityService(env);
  BindUIService(env);
  BindObjectPoolService(env);
  BindWebRequestService(env);
}

}  // namespace Ruvo
