/*
 * Turns script calls into calls on entities, effects, their services and the sound front end. Many
 * bindings are small lambdas that do one of three jobs: refuse nil where C++ needs a reference,
 * wrap optional user data in a std::any, or move a record from script ownership to an entity.
 * BindEntities registers CEntity and its Config, which BindEffects names as the bases of Effect
 * and its record. User data takes two forms: shows and sounds carry the script value itself,
 * attaches and detaches carry a CEntityRef.
 */
#include "entity/entity_lua.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "common/errors.h"
#include "engine/effects/particle_system.h"
#include "entity/c_entity.h"
#include "entity/c_entity_logic.h"
#include "entity/effect.h"
#include "entity/effect_component.h"
#include "entity/entity_extension.h"
#include "entity/lua_entity_logic.h"
#include "entity/sound_extension.h"
#include "framework/entity/entity_component.h"
#include "framework/entity/entity_logic.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using bind::LuaValue;
using ruvo::engine::Vector3;

namespace {

// A script's user data travels with the sound as the script value itself; nil travels as none.
std::any ToUserData(LuaValue userData) {
  // An empty std::any is also what the C++ callers' default argument gives, so nil from a script
  // and no user data from C++ look the same to the receiver.
  if (userData.IsNil()) return {};
  return std::any(std::move(userData));
}

// The user data of an attach or detach: a wrapper travels as a reference that reads null once
// it is gone; nil travels as none.
std::any ToEntityData(CEntity* userData) {
  // Receivers must cast to CEntityRef, not to CEntity*: std::any_cast matches the stored type
  // exactly.
  if (userData == nullptr) return {};
  return std::any(CEntityRef(userData));
}

// Turns a pointer that may be nil into the reference the entity methods take. `what` names the
// script method, so a nil parent reads "AttachParent: the entity is nil".
CEntity& Require(CEntity* entity, const char* what) {
  if (entity == nullptr) throw ruvo::NullReferenceError(std::string(what) + ": the entity is nil");
  return *entity;
}

// Records that a script made are its own until an entity takes them over; the entity then
// deletes them in Destroy instead of giving them to the reference pool, which never saw them.
template <class E, class Cfg>
std::unique_ptr<E> MakeWithScriptConfig(std::unique_ptr<Cfg> cfg) {
  // Refused before release(), which would otherwise pass a null record to the constructor. The
  // `false` given with the record marks it as not pooled.
  if (!cfg) throw ruvo::NullReferenceError("an entity needs a Config");
  // The entity owns the record from here on, also when its construction fails.
  return std::make_unique<E>(cfg.release(), false);
}

// Derived classes get these members copied down from the base.
void BindCEntityMembers(bind::Class<CEntity>& c) {
  // A lambda has a fixed parameter list and carries no default arguments, so each method with
  // optional user data is registered twice under one name, with and without it. mCfg and mUnit get
  // a getter and no setter here, so this binding gives scripts no way to swap an entity's record
  // or unit.
  c.Field("mId", &CEntity::mId)
      .Property("mCfg", [](CEntity& self) { return self.mCfg; })
      .Property("mUnit", [](CEntity& self) { return self.Unit(); })
      .Method("Destroy", [](CEntity& self) { self.Destroy(); })
      .Method("GetID", &CEntity::GetID)
      .Method("GetGroup", [](CEntity& self) { return self.GetGroup(); })
      .Method("GetPriority", &CEntity::GetPriority)
      .Method("AttachParent",
              [](CEntity& self, CEntity* entity, const std::string& path, CEntity* userData) {
                // Require is evaluated as an argument, so a nil parent throws before AttachParent
                // is entered and the entity's present attachment is untouched. A nil userData is
                // accepted and becomes an empty std::any.
                self.AttachParent(Require(entity, "AttachParent"), path, ToEntityData(userData));
              })
      .Method("AttachParent",
              [](CEntity& self, CEntity* entity, const std::string& path) {
                // Without user data the call leaves that argument to AttachParent's own C++
                // default.
                self.AttachParent(Require(entity, "AttachParent"), path);
              })
      .Method("SetParent",
              [](CEntity& self, CEntity* entity, const std::string& path, CEntity* userData) {
                self.SetParent(Require(entity, "SetParent"), path, ToEntityData(userData));
              })
      .Method("SetParent",
              [](CEntity& self, CEntity* entity, const std::string& path) {
                self.SetParent(Require(entity, "SetParent"), path);
              })
      .Method("DetachParent",
              [](CEntity& self, CEntity* userData) { self.DetachParent(ToEntityData(userData)); })
      .Method("DetachParent", [](CEntity& self) { self.DetachParent(); })
      .Method("IsLoaded", &CEntity::IsLoaded)
      .Method("SetName", &CEntity::SetName)
      .Method("GetName", &CEntity::GetName)
      .Method("GetPosition", &CEntity::GetPosition)
      .Method("SetPosition", &CEntity::SetPosition)
      .Method("SetEuler", &CEntity::SetEuler)
      .Method("SetScale", &CEntity::SetScale)
      .Method("LookAt", [](CEntity& self, CEntity* ent) { self.LookAt(Require(ent, "LookAt")); })
      .Method("LookAt", [](CEntity& self, Vector3 worldPos) { self.LookAt(worldPos); })
      .Method("SetActive", &CEntity::SetActive)
      .Method("IsActive", &CEntity::IsActive)
      // The hooks, as the logic calls them (virtual: a derived class's own version runs).
      .Method("OnInit", [](CEntity& self) { self.OnInit(); })
      .Method("OnAttached", [](CEntity& self) { self.OnAttached(); })
      .Method("OnDetached", [](CEntity& self) { self.OnDetached(); })
      .Method("OnAttachTo", [](CEntity& self) { self.OnAttachTo(); })
      .Method("OnDetachFrom", [](CEntity& self) { self.OnDetachFrom(); })
      .Method("OnShow",
              [](CEntity& self, CEntityLogic* ent) {
                // The nil test must precede `*ent`: dereferencing a null pointer is undefined
                // behaviour, not an error that could be reported. RequireLive also runs before the
                // hook, since a script can call this at a moment of its own choosing.
                if (ent == nullptr) throw ruvo::NullReferenceError("OnShow: the logic is nil");
                self.RequireLive("OnShow");
                self.OnShow(*ent);
              })
      .Method("OnHide", [](CEntity& self) { self.OnHide(); });
}

}  // namespace

// Registers the logic classes, CEntity with its record, and the two ways scripts reach the entity
// service: attach and detach by id, and shows through EntityExtension. Effect and EffConfig take
// CEntity and CEntity.Config as bases, and members copied down from a base have to be registered
// before the copy is made, so keep this ahead of BindEffects.
void BindEntities(bind::LuaEnv& env) {
  // Neither logic class gets members of its own here. They are registered because logics cross
  // into scripts: LuaEntityLogic stores itself in its table's "_c" field, and CEntity's OnShow
  // takes a CEntityLogic.
  bind::Class<CEntityLogic, ruvo::framework::EntityLogic>(env, "Ruvo.CEntityLogic");
  bind::Class<LuaEntityLogic, ruvo::framework::EntityLogic>(env, "Ruvo.LuaEntityLogic");

  bind::Class<CEntity> entity(env, "Ruvo.CEntity");
  // Record and entity both travel as unique_ptr: the script side gives up the record and receives
  // ownership of the new entity. Compare EffectComponent's Create, which returns a plain pointer
  // because the service keeps the effect.
  entity.Constructor([](std::unique_ptr<CEntity::Config> cfg) {
    return MakeWithScriptConfig<CEntity>(std::move(cfg));
  });
  BindCEntityMembers(entity);

  // The record's `parent` is a CEntityRef, so it is bound through accessors instead of as a plain
  // field. Reading it yields nil once that entity is gone, and assigning nil stores an empty
  // reference.
  bind::Class<CEntity::Config>(env, "Ruvo.CEntity.Config")
      .Constructor<>()
      .Field("Asset", &CEntity::Config::Asset)
      .Field("Group", &CEntity::Config::Group)
      .Field("Priority", &CEntity::Config::Priority)
      .Field("Pos", &CEntity::Config::Pos)
      .Field("Euler", &CEntity::Config::Euler)
      .Field("Scale", &CEntity::Config::Scale)
      .Property(
          "parent", [](CEntity::Config& self) { return self.parent.Get(); },
          [](CEntity::Config& self, CEntity* value) { self.parent = CEntityRef(value); })
      .Field("OnCreate", &CEntity::Config::OnCreate)
      .Method("Clear", &CEntity::Config::Clear);

  // Scripts attach their entities through the entity service; a wrapper passed as the user
  // data reaches its attach hooks.
  using ruvo::framework::EntityComponent;
  // Child and parent are entity ids, such as the negative numbers ShowEntity returns. Unlike the
  // user data of a show, which may be any script value, the user data here has to be a CEntity
  // wrapper or nil.
  bind::Class<EntityComponent>(env, "Ruvo.EntityComponent")
      .Method("AttachEntity",
              [](EntityComponent& self, int child, int parent, const std::string& path) {
                return self.AttachEntity(child, parent, path);
              })
      .Method("AttachEntity",
              [](EntityComponent& self, int child, int parent, const std::string& path,
                 CEntity* userData) {
                // Passing nil as the fourth argument hands over an empty std::any, so the hooks
                // see no user data.
                return self.AttachEntity(child, parent, path, ToEntityData(userData));
              })
      .Method("DetachEntity",
              [](EntityComponent& self, int child) { return self.DetachEntity(child); })
      .Method("DetachEntity", [](EntityComponent& self, int child, CEntity* userData) {
        return self.DetachEntity(child, ToEntityData(userData));
      });

  // The std::any has to hold exactly a LuaValue, because LuaEntityLogic::OnShow casts to that
  // type. Nil becomes an empty std::any, which that cast rejects: such a show can still return its
  // id, and then fails once OnShow runs.
  auto userData = [](LuaValue v) { return v.IsNil() ? std::any() : std::any(std::move(v)); };
  // s_SerialId is read through a getter, so scripts see its current value at each access, and with
  // no setter they cannot move the counter and cause an id to be handed out twice.
  bind::Class<EntityExtension>(env, "Ruvo.EntityExtension")
      .StaticProperty("s_SerialId", [] { return EntityExtension::s_SerialId; })
      .StaticFunction("ShowEntity",
                      [userData](const std::string& assetpath, LuaValue data) {
                        // No template argument is named, so this and the three calls below reach
                        // the script overloads, which use LuaEntityLogic and the asset path as
                        // given.
                        return EntityExtension::ShowEntity(assetpath, userData(std::move(data)));
                      })
      .StaticFunction(
          "ShowEntity",
          [userData](const std::string& assetpath, const std::string& group, LuaValue data) {
            return EntityExtension::ShowEntity(assetpath, group, userData(std::move(data)));
          })
      .StaticFunction("ShowEntity",
                      [userData](const std::string& assetpath, int priority, LuaValue data) {
                        // Has as many arguments as the form above. The two differ in the second
                        // one: a group name there, a priority number here.
                        return EntityExtension::ShowEntity(assetpath, priority,
                                                           userData(std::move(data)));
                      })
      .StaticFunction("ShowEntity", [userData](const std::string& assetpath,
                                               const std::string& group, int priority,
                                               LuaValue data) {
        return EntityExtension::ShowEntity(assetpath, group, priority, userData(std::move(data)));
      });
}

// Registers effects as a derived class of CEntity, their record, and the service that ticks them.
// Create and Delete on the service are the managed route; constructing an Effect directly does not
// go through EffectComponent::Create, which is what lists an effect for ticking.
void BindEffects(bind::LuaEnv& env) {
  // The playback state is exposed read-only; scripts change it through Pause, Resume, DoDelete and
  // Update, so the flags and times stay under the effect's own control.
  bind::Class<Effect, CEntity>(env, "Ruvo.Effect")
      .Constructor([](std::unique_ptr<Effect::EffConfig> cfg) {
        return MakeWithScriptConfig<Effect>(std::move(cfg));
      })
      .Property("mEffCfg", [](Effect& self) { return self.mEffCfg; })
      .Property("mParticleSystems", [](Effect& self) { return self.ParticleSystems(); })
      .Property("mEnableParticleSystems", [](Effect& self) { return self.mEnableParticleSystems; })
      .ReadOnlyField("mPause", &Effect::mPause)
      .ReadOnlyField("mDuration", &Effect::mDuration)
      .ReadOnlyField("mIsLoop", &Effect::mIsLoop)
      .ReadOnlyField("mCurTime", &Effect::mCurTime)
      .ReadOnlyField("mIsDelete", &Effect::mIsDelete)
      .ReadOnlyField("mWaitDelete", &Effect::mWaitDelete)
      .Method("Update", &Effect::Update)
      .Method("DoDelete", &Effect::DoDelete)
      .Method("Pause", &Effect::Pause)
      .Method("Resume", &Effect::Resume)
      .Method("Destroy", [](Effect& self) { self.Destroy(); });

  // `Parent` is this record's own field and separate from the inherited `parent`; script names are
  // case-sensitive, so setting one leaves the other alone. Clear resets the inherited fields as
  // well as the five listed here.
  bind::Class<Effect::EffConfig, CEntity::Config>(env, "Ruvo.Effect.EffConfig")
      .Constructor<>()
      .Field("Name", &Effect::EffConfig::Name)
      .Property(
          "Parent", [](Effect::EffConfig& self) { return self.Parent.Get(); },
          [](Effect::EffConfig& self, CEntity* value) { self.Parent = CEntityRef(value); })
      .Field("OnStop", &Effect::EffConfig::OnStop)
      .Field("CustomDuration", &Effect::EffConfig::CustomDuration)
      .Field("Layer", &Effect::EffConfig::Layer)
      .Method("Clear", [](Effect::EffConfig& self) { self.Clear(); });

  bind::Class<EffectComponent>(env, "Ruvo.EffectComponent")
      .Method("Create",
              [](EffectComponent& self, std::unique_ptr<Effect::EffConfig> cfg) {
                // Tested while the record is still held by the unique_ptr, so a nil argument
                // throws without the service being called.
                if (!cfg) throw ruvo::NullReferenceError("Create: the EffConfig is nil");
                // release() passes the record to the service, and `false` says it did not come
                // from the reference pool. The returned pointer is a handle: the effect stays in
                // the service's list and is destroyed there.
                return self.Create(cfg.release(), false);
              })
      .Method("Delete",
              [](EffectComponent& self, Effect* eff, bool rightnow) {
                // Delete takes a reference, so nil has to be caught before the dereference.
                if (eff == nullptr) throw ruvo::NullReferenceError("Delete: the effect is nil");
                self.Delete(*eff, rightnow);
              })
      .Method("PauseAll", &EffectComponent::PauseAll)
      .Method("ResumeAll", &EffectComponent::ResumeAll)
      .Method("Clear", &EffectComponent::Clear)
      .Property("Count", &EffectComponent::Count);
}

// Wraps the play operations in lambdas to convert their user data; the remaining operations need
// no conversion and are bound directly. The C++ default arguments do not reach scripts through
// either route.
void BindSound(bind::LuaEnv& env) {
  // Entities are named by id until the entity service exists; nil plays unbound.
  bind::Class<SoundExtension>(env, "Ruvo.SoundExtension")
      .Constant("FadeVolumeDuration", SoundExtension::FadeVolumeDuration)
      .StaticProperty("s_MusicSerialId", [] { return SoundExtension::s_MusicSerialId; })
      .StaticFunction("PlayMusic",
                      [](const std::string& music, LuaValue userData) {
                        // Nil user data gives the same empty std::any as PlayMusic's C++ default.
                        return SoundExtension::PlayMusic(music, ToUserData(std::move(userData)));
                      })
      .StaticFunction("StopMusic", &SoundExtension::StopMusic)
      .StaticFunction("PlaySfx",
                      [](const std::string& sfx, int priority, bool loop, float volume,
                         std::optional<int> bindingEntity, LuaValue userData) {
                        // An empty bindingEntity is passed on as it is and leaves the sound
                        // unbound; a number is passed on without a check that such an entity
                        // exists.
                        return SoundExtension::PlaySfx(sfx, priority, loop, volume, bindingEntity,
                                                       ToUserData(std::move(userData)));
                      })
      .StaticFunction("StopSfx", &SoundExtension::StopSfx)
      .StaticFunction("PlayUISfx",
                      [](const std::string& uiSfx, int priority, float volume, LuaValue userData) {
                        return SoundExtension::PlayUISfx(uiSfx, priority, volume,
                                                         ToUserData(std::move(userData)));
                      })
      .StaticFunction("IsMuted", &SoundExtension::IsMuted)
      .StaticFunction("Mute", &SoundExtension::Mute)
      .StaticFunction("GetVolume", &SoundExtension::GetVolume)
      .StaticFunction("SetVolume", &SoundExtension::SetVolume);
}

}  // namespace Ruvo
