/*
 * Forwards an entity's lifecycle calls to functions of a script table. OnShow takes the table from
 * the user data and caches its functions; the other hooks call the cached copies, with the table
 * as the argument. Hiding and recycling keep the table, because OnRecycle still has to call it;
 * the next OnShow drops it.
 */
#include "entity/lua_entity_logic.h"

#include <string>

#include "common/errors.h"

namespace Ruvo {

namespace bind = ruvo::bind;

void LuaEntityLogic::ForgetTable() {
  mMeta = {};
  mLuaOnRecycle = {};
  mLuaOnShow = {};
  mLuaAfterShow = {};
  mLuaOnHide = {};
  mLuaOnAttached = {};
  mLuaOnDetached = {};
  mLuaOnAttachTo = {};
  mLuaOnDetachFrom = {};
  mLuaOnUpdate = {};
}

// An empty function means the table lacks that entry, or that no show has succeeded yet, and is
// skipped.
void LuaEntityLogic::CallTable(const bind::LuaFunction& fn) const {
  if (fn) fn.Call<void>(mMeta);
}

void LuaEntityLogic::OnShow(const std::any& userData) {
  // Dropped before the new data is checked, so a refused show leaves no functions of the previous
  // table to be called by later hooks.
  ForgetTable();
  // The pointer form of any_cast returns null for an empty or differently typed std::any instead
  // of throwing, so both cases share the error below.
  const auto* value = std::any_cast<bind::LuaValue>(&userData);
  if (value == nullptr || value->Type() != LUA_TTABLE) {
    throw ruvo::NullReferenceError("script entity " + std::to_string(Id()) + " (" +
                                   EntityAssetName() + "): its user data is not a script table");
  }
  mMeta = value->AsTable();
  mMeta.Set("_c", this);
  // Copies: a function may replace the table's fields while it runs.
  const bind::LuaTable meta = mMeta;
  // All nine are read before OnShow runs, so a function that OnShow assigns to the table is first
  // used at the next show.
  mLuaOnRecycle = meta.Function("OnRecycle");
  mLuaOnShow = meta.Function("OnShow");
  mLuaAfterShow = meta.Function("AfterShow");
  mLuaOnHide = meta.Function("OnHide");
  mLuaOnAttached = meta.Function("OnAttached");
  mLuaOnDetached = meta.Function("OnDetached");
  mLuaOnAttachTo = meta.Function("OnAttachTo");
  mLuaOnDetachFrom = meta.Function("OnDetachFrom");
  mLuaOnUpdate = meta.Function("OnUpdate");
  // The script's OnShow runs before the base class's, AfterShow once the base has finished.
  if (const auto onShow = mLuaOnShow) onShow.Call<void>(meta, this);
  EntityLogic::OnShow(userData);
  if (const auto afterShow = mLuaAfterShow) afterShow.Call<void>(meta);
}

void LuaEntityLogic::OnHide(bool isShutdown, const std::any& userData) {
  EntityLogic::OnHide(isShutdown, userData);
  CallTable(bind::LuaFunction(mLuaOnHide));
}

void LuaEntityLogic::OnRecycle() {
  // Here the script goes first, ahead of the base class's recycling; the other forwarding hooks
  // run the base first.
  CallTable(bind::LuaFunction(mLuaOnRecycle));
  EntityLogic::OnRecycle();
}

void LuaEntityLogic::OnAttached(EntityLogic& childLogic, ruvo::engine::Transform& parentTransform,
                                const std::any& userData) {
  EntityLogic::OnAttached(childLogic, parentTransform, userData);
  CallTable(bind::LuaFunction(mLuaOnAttached));
}

void LuaEntityLogic::OnDetached(EntityLogic& childLogic, const std::any& userData) {
  EntityLogic::OnDetached(childLogic, userData);
  CallTable(bind::LuaFunction(mLuaOnDetached));
}

void LuaEntityLogic::OnAttachTo(EntityLogic& parentLogic, ruvo::engine::Transform& parentTransform,
                                const std::any& userData) {
  EntityLogic::OnAttachTo(parentLogic, parentTransform, userData);
  CallTable(bind::LuaFunction(mLuaOnAttachTo));
}

void LuaEntityLogic::OnDetachFrom(EntityLogic& parentLogic, const std::any& userData) {
  EntityLogic::OnDetachFrom(parentLogic, userData);
  CallTable(bind::LuaFunction(mLuaOnDetachFrom));
}

void LuaEntityLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  CallTable(bind::LuaFunction(mLuaOnUpdate));
}

}  // namespace Ruvo
