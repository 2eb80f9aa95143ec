#pragma once
// The logic component of a script entity: its behaviour lives in the script table given as
// the show's user data. At every show the table gets field "_c" (this logic) and its nine
// functions are read anew, so a table replaced or changed between shows takes effect at the
// next one. A function the table lacks is skipped. User data that is not a table fails the
// show with a NullReferenceError before any script function runs.
#include <any>

#include "framework/entity/entity_logic.h"
#include "script/bind/lua_value.h"

namespace Ruvo {

class LuaEntityLogic : public ruvo::framework::EntityLogic {
 public:
  ruvo::bind::LuaTable mMeta;
  ruvo::bind::LuaFunction mLuaOnRecycle;
  ruvo::bind::LuaFunction mLuaOnShow;
  ruvo::bind::LuaFunction mLuaAfterShow;
  ruvo::bind::LuaFunction mLuaOnHide;
  ruvo::bind::LuaFunction mLuaOnAttached;
  ruvo::bind::LuaFunction mLuaOnDetached;
  ruvo::bind::LuaFunction mLuaOnAttachTo;
  ruvo::bind::LuaFunction mLuaOnDetachFrom;
  ruvo::bind::LuaFunction mLuaOnUpdate;

 protected:
  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnRecycle() override;
  void OnAttached(EntityLogic& childLogic, ruvo::engine::Transform& parentTransform,
                  const std::any& userData) override;
  void OnDetached(EntityLogic& childLogic, const std::any& userData) override;
  void OnAttachTo(EntityLogic& parentLogic, ruvo::engine::Transform& parentTransform,
                  const std::any& userData) override;
  void OnDetachFrom(EntityLogic& parentLogic, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

 private:
  void ForgetTable();
  void CallTable(const ruvo::bind::LuaFunction& fn) const;
};

}  // namespace Ruvo
