/*
 * Forwards entity events to the wrapper named by the user data, after the framework's own handling
 * except at show, where the wrapper goes first. The show also stores the wrapper in owner_, which
 * the hide uses in place of its own user data. Two flags on the wrapper bracket the show, so a
 * deactivation requested during it outlasts the framework's activation.
 */
#include "entity/c_entity_logic.h"

#include <string>
#include <utility>

#include "common/errors.h"
#include "engine/game_object.h"
#include "entity/c_entity.h"

namespace Ruvo {

CEntity* CEntityLogic::Target(const std::any& userData) const {
  if (!userData.has_value()) return nullptr;
  // The pointer form of any_cast yields null on a type mismatch instead of throwing, so a foreign
  // type reaches the error below.
  if (const auto* ref = std::any_cast<CEntityRef>(&userData)) return ref->Get();
  throw ruvo::NullReferenceError("the user data of entity " + std::to_string(Id()) +
                                 " is not a CEntity");
}

void CEntityLogic::OnInit(const std::any& userData) {
  EntityLogic::OnInit(userData);
  if (CEntity* e = Target(userData)) e->OnInit();
}

void CEntityLogic::OnShow(const std::any& userData) {
  // The wrapper places the instance before the framework activates it.
  CEntity* e = Target(userData);
  owner_ = CEntityRef(e);
  if (e != nullptr) {
    e->inShow_ = true;
    e->hiddenInShow_ = false;
    try {
      e->OnShow(*this);
    } catch (...) {
      if (CEntity* shown = owner_.Get()) shown->inShow_ = false;
      throw;
    }
  }
  EntityLogic::OnShow(userData);
  // Looked up again through owner_ because the hooks may have deleted the wrapper, which would
  // leave `e` dangling.
  if (CEntity* shown = owner_.Get()) {
    shown->inShow_ = false;
    if (std::exchange(shown->hiddenInShow_, false)) GetGameObject().SetActive(false);
  }
}

void CEntityLogic::OnHide(bool isShutdown, const std::any& userData) {
  EntityLogic::OnHide(isShutdown, userData);
  CEntity* e = owner_.Get();
  // Cleared before the hook runs, so a second hide with no show in between reaches no wrapper.
  owner_ = {};
  if (e != nullptr) e->OnHide();
}

void CEntityLogic::OnAttached(EntityLogic& childLogic, ruvo::engine::Transform& parentTransform,
                              const std::any& userData) {
  EntityLogic::OnAttached(childLogic, parentTransform, userData);
  if (CEntity* e = Target(userData)) e->OnAttached();
}

void CEntityLogic::OnDetached(EntityLogic& childLogic, const std::any& userData) {
  EntityLogic::OnDetached(childLogic, userData);
  if (CEntity* e = Target(userData)) e->OnDetached();
}

void CEntityLogic::OnAttachTo(EntityLogic& parentLogic, ruvo::engine::Transform& parentTransform,
                              const std::any& userData) {
  EntityLogic::OnAttachTo(parentLogic, parentTransform, userData);
  if (CEntity* e = Target(userData)) e->OnAttachTo();
}

void CEntityLogic::OnDetachFrom(EntityLogic& parentLogic, const std::any& userData) {
  EntityLogic::OnDetachFrom(parentLogic, userData);
  if (CEntity* e = Target(userData)) e->OnDetachFrom();
}

}  // namespace Ruvo
