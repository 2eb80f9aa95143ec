/*
 * Registers the battle's entity wrappers with a script environment. Scripts build each wrapper
 * from a Config whose ownership passes through Make into the new entity. Entity3D is registered
 * before Entity3DInstance, which names it as its base, and both receive their animation and
 * destroy methods from one shared template.
 */
#include "battle/battle_entities_lua.h"

#include <memory>
#include <optional>
#include <string>

#include "battle/entity_3d.h"
#include "battle/entity_3d_instance.h"
#include "battle/normal_entity.h"
#include "common/errors.h"
#include "entity/c_entity_logic.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using namespace Ruvo::CombatLogic;

namespace {

// A record a script made is deleted by the entity instead of going to the reference pool.
template <class E>
std::unique_ptr<E> Make(std::unique_ptr<CEntity::Config> cfg) {
  // Tested before release() gives up ownership, so an empty config raises an error and no entity
  // is built around a null record.
  if (!cfg) throw ruvo::NullReferenceError("an entity needs a Config");
  return std::make_unique<E>(cfg.release(), false);
}

template <class E, class Base>
void BindEntity3DMembers(bind::Class<E, Base>& c) {
  // The lambdas take E&, so each call is looked up from the registered type itself, not from its
  // base. A name left out is passed on as an empty optional, while a blend time left out becomes
  // 0.
  c.Method("PlayAnim",
           [](E& self, std::optional<std::string> name, std::optional<float> blendtime) {
             self.PlayAnim(name, blendtime.value_or(0.0f));
           })
      .Method("SetAnimTimeScale",
              [](E& self, float timescale) { self.SetAnimTimeScale(timescale); })
      .Method("Destroy", [](E& self) { self.Destroy(); });
}

}  // namespace

void BindBattleEntities(bind::LuaEnv& env) {
  bind::Class<NormalEntity, CEntity>(env, "Ruvo.CombatLogic.NormalEntity")
      .Constructor(
          [](std::unique_ptr<CEntity::Config> cfg) { return Make<NormalEntity>(std::move(cfg)); })
      .StaticFunction(
          "Create",
          [](std::unique_ptr<CEntity::Config> cfg) { return Make<NormalEntity>(std::move(cfg)); })
      .Method("GetUnit", &NormalEntity::GetUnit);

  bind::Class<Entity3D, CEntity> e3d(env, "Ruvo.CombatLogic.Entity3D");
  e3d.Constructor(
         [](std::unique_ptr<CEntity::Config> cfg) { return Make<Entity3D>(std::move(cfg)); })
      .Property("mCurAnim", [](Entity3D& self) { return self.mCurAnim; })
      .Method("MoveDestPos", &Entity3D::MoveDestPos)
      .Method("StopMove", &Entity3D::StopMove)
      .Method("SetNavActive", &Entity3D::SetNavActive)
      .Method("MoveSpeed", &Entity3D::MoveSpeed);
  BindEntity3DMembers(e3d);

  bind::Class<Entity3DInstance, Entity3D> inst(env, "Ruvo.CombatLogic.Entity3DInstance");
  inst.Constructor(
      [](std::unique_ptr<CEntity::Config> cfg) { return Make<Entity3DInstance>(std::move(cfg)); });
  // Binds the shared methods again with E as Entity3DInstance; the movement methods are registered
  // on the base class alone.
  BindEntity3DMembers(inst);
}

}  // namespace Ruvo
