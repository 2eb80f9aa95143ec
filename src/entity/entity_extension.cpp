/*
 * Fills in the group or priority a script show leaves out and funnels the four forms into one
 * private Show, which draws the id and calls the entity service. The counter is the state they
 * share with the generic forms in the header.
 */
#include "entity/entity_extension.h"

#include "common/errors.h"
#include "entity/lua_entity_logic.h"
#include "framework/entity/entity_component.h"
#include "game/game.h"

namespace Ruvo {

int EntityExtension::ShowEntity(const std::string& assetpath, std::any userdata) {
  return ShowEntity(assetpath, kDefaultGroup, kScriptPriority, std::move(userdata));
}

int EntityExtension::ShowEntity(const std::string& assetpath, const std::string& entityGroup,
                                std::any userdata) {
  return ShowEntity(assetpath, entityGroup, kScriptPriority, std::move(userdata));
}

int EntityExtension::ShowEntity(const std::string& assetpath, int priority, std::any userdata) {
  return ShowEntity(assetpath, kDefaultGroup, priority, std::move(userdata));
}

int EntityExtension::ShowEntity(const std::string& assetpath, const std::string& entityGroup,
                                int priority, std::any userdata) {
  return Show(LogicType<LuaEntityLogic>(), assetpath, entityGroup, priority, std::move(userdata));
}

// The service check comes before the counter moves, so a show without a service costs no id. With
// s_SerialId at -1, a show the service refuses by throwing still leaves it at -2, and the next
// show gets -3.
int EntityExtension::Show(const ruvo::framework::EntityLogicType& type, const std::string& asset,
                          const std::string& group, int priority, std::any userdata) {
  auto* service = Game::Entity();
  if (service == nullptr) {
    throw ruvo::InvalidOperationError("cannot show '" + asset + "': no entity service");
  }
  // The id is spent even when the service refuses the show: ids are never reused.
  const int id = --s_SerialId;
  service->ShowEntity(id, type, asset, group, priority, std::move(userdata));
  return id;
}

}  // namespace Ruvo
