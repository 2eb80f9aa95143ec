#pragma once
// The headless host with tiny prefabs in its packaged folder, for the entity wrapper, script
// entities and effects. Ids restart at -1 in every test.
#include <string>

#include "engine/game_object.h"
#include "entity/c_entity.h"
#include "entity/entity_extension.h"
#include "framework/entity/entity_component.h"
#include "framework/pool/reference_pool.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"
#include "game/game.h"
#include "support/host_fixture.h"

namespace ruvo::testing {

class EntityHostFixture : public HostFixture {
 protected:
  static constexpr const char* kBoxPath = "Assets/BundleResources/Prefabs/Box.prefab";

  EntityHostFixture() { Ruvo::EntityExtension::s_SerialId = 0; }

  void StartEntityHost() {
    WritePackaged(kBoxPath, R"({"name": "Box", "children": [{"name": "Lid"}]})");
    StartHost(/*editorResourceMode=*/true);  // assets straight from the folders
    // As the run does: loads asked for in one frame land in the next.
    auto* queue = framework::ServiceList::Get<framework::MainThreadQueueComponent>();
    ASSERT_NE(queue, nullptr);
    queue->SetFixedStepDelivery(true);
  }

  framework::EntityComponent& Service() { return *Ruvo::Game::Entity(); }

  /// A pooled record for model `asset` (group and priority optional).
  static Ruvo::CEntity::Config* Record(const std::string& asset, const std::string& group = {},
                                       int priority = 0) {
    auto* cfg = framework::ReferencePool::Acquire<Ruvo::CEntity::Config>();
    cfg->Asset = asset;
    cfg->Group = group;
    cfg->Priority = priority;
    return cfg;
  }
};

}  // namespace ruvo::testing
