#include "framework/entity/entity_logic.h"

#include "engine/game_object.h"
#include "framework/entity/entity_component.h"
#include "framework/entity/entity_group.h"

namespace ruvo::framework {

EntityLogic::~EntityLogic() = default;

EntityGroup* EntityLogic::Group() const { return groupLife_.Alive() ? group_ : nullptr; }

EntityComponent* EntityLogic::Service() const { return serviceLife_.Alive() ? service_ : nullptr; }

void EntityLogic::Bind(EntityComponent& service, EntityGroup& group, int id,
                       const std::string& assetName) {
  // A pooled logic is bound again at every show, mostly to what it had already.
  if (serviceLife_.Token() != service.Token()) serviceLife_ = service.Life();
  service_ = &service;
  if (groupLife_.Token() != group.Token()) {
    groupLife_ = group.Life();
    groupName_ = group.Name();
  }
  group_ = &group;
  id_ = id;
  if (assetName_ != assetName) assetName_ = assetName;
}

void EntityLogic::OnInit(const std::any& /*userData*/) {}

void EntityLogic::OnShow(const std::any& /*userData*/) {
  // A derived hook that hid its own entity before calling the base must not show it again.
  if (available_) GetGameObject().SetActive(true);
}

void EntityLogic::OnHide(bool /*isShutdown*/, const std::any& /*userData*/) {
  GetGameObject().SetActive(false);
}

void EntityLogic::OnAttached(EntityLogic& /*childLogic*/, engine::Transform& /*parentTransform*/,
                             const std::any& /*userData*/) {}

void EntityLogic::OnDetached(EntityLogic& /*childLogic*/, const std::any& /*userData*/) {}

void EntityLogic::OnAttachTo(EntityLogic& /*parentLogic*/, engine::Transform& parentTransform,
                             const std::any& /*userData*/) {
  GetTransform().SetParent(&parentTransform, true);
}

void EntityLogic::OnDetachFrom(EntityLogic& /*parentLogic*/, const std::any& /*userData*/) {
  const EntityGroup* group = Group();
  engine::GameObject* home = group ? group->InstanceRoot() : nullptr;
  if (home != nullptr) GetTransform().SetParent(&home->GetTransform(), true);
}

void EntityLogic::OnRecycle() {}

void EntityLogic::OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}

}  // namespace ruvo::framework
