// The entity wrapper: ids, the overload a record chooses, values kept until the show, the show
// after the construction, the hooks and their order, destroy and misuse.
#include "entity/c_entity.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/transform.h"
#include "entity/c_entity_logic.h"
#include "entity/entity_test_host.h"
#include "framework/entity/entity_group.h"

namespace ruvo::testing {
namespace {

using engine::Vector3;
using framework::LogLevel;
using Ruvo::CEntity;
using Ruvo::CEntityLogic;
using Ruvo::EntityExtension;

// A wrapper that records its hooks.
class RecordingEntity : public CEntity {
 public:
  using CEntity::CEntity;
  void OnInit() override { calls.push_back("OnInit"); }
  void OnAttached() override { calls.push_back("OnAttached"); }
  void OnDetached() override { calls.push_back("OnDetached"); }
  void OnAttachTo() override { calls.push_back("OnAttachTo"); }
  void OnDetachFrom() override { calls.push_back("OnDetachFrom"); }
  // Show and hide are passed on to the base class after being recorded; the other hooks only
  // record.
  void OnShow(CEntityLogic& ent) override {
    calls.push_back("OnShow");
    CEntity::OnShow(ent);
  }
  void OnHide() override {
    calls.push_back("OnHide");
    CEntity::OnHide();
  }
  std::vector<std::string> calls;
};

class CEntityTest : public EntityHostFixture {};

TEST_F(CEntityTest, RecordsChooseGroupAndPathAndIdsCountDown) {
  StartEntityHost();
  // Box itself lies directly under Prefabs; this second file gives the cases an asset in a
  // subfolder.
  WritePackaged("Assets/BundleResources/Prefabs/Units/Box.prefab", R"({"name": "UnitBox"})");
  // Inputs of a record and what the entity service should end up with. An empty group lands in
  // "LuaEntity", and the priority changes neither group nor path.
  struct Case {
    std::string asset, group;
    int priority;
    std::string wantGroup, wantAsset;
  };
  const std::vector<Case> cases = {
      {"Box", "", 0, "LuaEntity", "Assets/BundleResources/Prefabs/Box.prefab"},
      {"Box", "", 7, "LuaEntity", "Assets/BundleResources/Prefabs/Box.prefab"},
      {"Units/Box", "Unit", 0, "Unit", "Assets/BundleResources/Prefabs/Units/Box.prefab"},
      {"Units/Box", "Unit", 5, "Unit", "Assets/BundleResources/Prefabs/Units/Box.prefab"},
  };
  std::vector<std::unique_ptr<CEntity>> entities;
  for (const auto& c : cases) {
    entities.push_back(std::make_unique<CEntity>(Record(c.asset, c.group, c.priority)));
  }
  // These values are checked before a frame has run: id, group and priority are readable while the
  // entity still loads.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Ids go down from -1, so index 0 has -1 and index 3 has -4, which is also where the counter
    // stands afterwards.
    EXPECT_EQ(entities[i]->GetID(), -static_cast<int>(i) - 1);
    EXPECT_EQ(entities[i]->GetGroup(), cases[i].group) << "the record's group, as given";
    EXPECT_EQ(entities[i]->GetPriority(), cases[i].priority);
  }
  EXPECT_EQ(EntityExtension::s_SerialId, -4);
  Frames(1);
  // Once loaded, the unit shows the resolved group and the full path, while the wrapper above
  // still returned the record's group unchanged.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(entities[i]->IsLoaded()) << i;
    EXPECT_EQ(entities[i]->Unit()->EntityGroupName(), cases[i].wantGroup) << i;
    EXPECT_EQ(entities[i]->Unit()->EntityAssetName(), cases[i].wantAsset) << i;
    EXPECT_EQ(entities[i]->Unit()->Id(), entities[i]->GetID());
  }
  for (auto& e : entities) e->Destroy();
  StopHost();
}

// The entity with priority 0 is requested first and the one with priority 5 second, so plain
// request order would give the opposite result.
TEST_F(CEntityTest, AHigherPriorityLandsFirst) {
  StartEntityHost();
  std::vector<int> order;
  auto* low = Record("Box");
  auto* high = Record("Box", "", 5);
  CEntity a(low);
  CEntity b(high);
  // The callbacks can be set after the construction because the show waits for a later frame. They
  // need the finished wrappers to read the ids.
  a.mCfg->OnCreate = [&] { order.push_back(a.GetID()); };
  b.mCfg->OnCreate = [&] { order.push_back(b.GetID()); };
  Frames(1);
  EXPECT_EQ(order, (std::vector<int>{b.GetID(), a.GetID()}));
  a.Destroy();
  b.Destroy();
  StopHost();
}

TEST_F(CEntityTest, ValuesSetBeforeLoadingApplyAtShowAsLocalOnes) {
  StartEntityHost();
  auto parent = std::make_unique<CEntity>(Record("Box"));
  CEntity e(Record("Box"));
  EXPECT_FALSE(e.IsLoaded());
  EXPECT_EQ(e.GetName(), "Box") << "the record's asset name while loading";
  e.SetName("Renamed");  // no effect while loading
  // Reading a position while loading gives zero.
  EXPECT_EQ(e.GetPosition(true), (Vector3{0, 0, 0}));
  EXPECT_FALSE(e.IsActive());
  // Position, angles and scale are kept by the wrapper until the instance exists, then written to
  // its local transform.
  e.SetPosition({1, 2, 3}, true);
  e.SetEuler({0, 90, 0}, true);
  e.SetScale({2, 2, 2});
  e.SetActive(false);  // nothing while loading
  // Leaves no trace either: the y angle read after the show is the 90 set above.
  e.LookAt(Vector3{5, 0, 0});
  Frames(1);
  ASSERT_TRUE(e.IsLoaded());
  auto& t = e.Instance()->GetTransform();
  EXPECT_EQ(t.LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_NEAR(t.LocalEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(t.LocalScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(e.GetName(), "Box") << "the instance's name";
  // The earlier SetActive(false) was dropped, not stored, so the entity appears active.
  EXPECT_TRUE(e.IsActive());

  // From here on the same setters act on the instance at once.
  e.SetName("Crate");
  EXPECT_EQ(e.GetName(), "Crate");
  e.SetPosition({4, 0, 0}, false);
  EXPECT_EQ(e.GetPosition(false), (Vector3{4, 0, 0}));
  e.SetActive(false);
  EXPECT_FALSE(e.IsActive());
  e.Destroy();
  parent->Destroy();
  StopHost();
}

// A pooled instance is ready without loading, which makes it the case where the show could run
// inside the constructor.
TEST_F(CEntityTest, TheShowComesAfterTheConstructionEvenFromThePool) {
  StartEntityHost();
  // Pool one instance first.
  auto first = std::make_unique<CEntity>(Record("Box"));
  Frames(1);
  first->Destroy();
  // The hidden entity reaches the pool during this frame, not in Destroy itself.
  Frames(1);
  ASSERT_EQ(Service().GetEntityGroup("LuaEntity")->PooledInstanceCount(), 1);

  // Holds the wrapper where the callback can look it up. If OnCreate ran during the construction,
  // the pointer would still be null and sawItself would stay false.
  struct Owner {
    std::unique_ptr<RecordingEntity> entity;
    bool sawItself = false;
  } owner;
  auto* cfg = Record("Box");
  cfg->OnCreate = [&owner] { owner.sawItself = owner.entity && owner.entity->IsLoaded(); };
  owner.entity = std::make_unique<RecordingEntity>(cfg);
  EXPECT_TRUE(owner.entity->calls.empty()) << "nothing runs inside the construction";
  Frames(1);
  EXPECT_TRUE(owner.sawItself) << "OnCreate finds the wrapper stored and shown";
  EXPECT_EQ(owner.entity->calls, (std::vector<std::string>{"OnShow"}))
      << "a reused instance keeps its logic: no second OnInit";
  owner.entity->Destroy();
  // The hide runs inside Destroy, with no frame in between.
  EXPECT_EQ(owner.entity->calls.back(), "OnHide");
  EXPECT_FALSE(owner.entity->IsLoaded());
  StopHost();
}

TEST_F(CEntityTest, HooksRunInTheirOrderAndAttachHooksFollowTheAttachUserData) {
  StartEntityHost();
  RecordingEntity parent(Record("Box"));
  RecordingEntity child(Record("Box"));
  Frames(1);
  // OnInit comes once for a new instance, before its first show.
  EXPECT_EQ(child.calls, (std::vector<std::string>{"OnInit", "OnShow"}));

  child.AttachParent(parent, "Lid");  // the host's way: no user data, no hooks
  auto* lid = parent.Instance()->GetTransform().Find("Lid");
  ASSERT_NE(lid, nullptr);
  // The name selects a child of the parent's instance as the attach point, not the parent's root.
  EXPECT_EQ(child.Instance()->GetTransform().Parent(), lid);
  child.DetachParent();
  EXPECT_EQ(child.calls.size(), 2u);

  child.calls.clear();
  // Passing the child as user data is what turns the hooks on. Both are recorded by the child, and
  // the parent's list stays at its two entries from the show.
  child.SetParent(parent, "", Ruvo::CEntityRef(&child));
  EXPECT_EQ(child.calls, (std::vector<std::string>{"OnAttachTo", "OnAttached"}));
  child.calls.clear();
  child.DetachParent(Ruvo::CEntityRef(&child));
  EXPECT_EQ(child.calls, (std::vector<std::string>{"OnDetachFrom", "OnDetached"}));
  EXPECT_TRUE(parent.calls == (std::vector<std::string>{"OnInit", "OnShow"}));
  // The child goes before the parent it was attached to.
  child.Destroy();
  parent.Destroy();
  StopHost();
}

TEST_F(CEntityTest, DestroyWhileLoadingLeavesNothingAndLaterUseIsAClearError) {
  StartEntityHost();
  auto* cfg = Record("Box");
  bool created = false;
  cfg->OnCreate = [&] { created = true; };
  RecordingEntity e(cfg);
  // Saved so that the id can be compared after Destroy and looked up in the service.
  const int id = e.GetID();
  e.Destroy();
  // The record is let go at once, even though the load is still running.
  EXPECT_EQ(e.mCfg, nullptr);
  // Gives the load time to arrive, so that a late callback would show up in the checks below.
  Frames(2);
  EXPECT_FALSE(created);
  EXPECT_TRUE(e.calls.empty()) << "no late callback";
  EXPECT_FALSE(Service().HasEntity(id));
  EXPECT_FALSE(Service().IsLoadingEntity(id));
  EXPECT_EQ(Service().GetEntityGroup("LuaEntity")->EntityCount(), 0);
  EXPECT_EQ(Service().GetEntityGroup("LuaEntity")->PooledInstanceCount(), 1)
      << "the arriving instance went to the pool";
  // After Destroy only GetID and IsLoaded.
  EXPECT_EQ(e.GetID(), id);
  EXPECT_FALSE(e.IsLoaded());
  // Destroy itself is in the list: a second call is an error and not a silent repeat.
  for (auto op : std::vector<std::function<void()>>{[&] { e.Destroy(); }, [&] { e.GetName(); },
                                                    [&] { e.SetPosition({}, true); },
                                                    [&] { e.GetGroup(); }}) {
    try {
      op();
      // Reached only if the operation did not throw. An exception of another type is not caught
      // here and fails the test too.
      ADD_FAILURE() << "an operation after Destroy succeeded";
    } catch (const InvalidOperationError& err) {
      // The message has to carry the id, as in "CEntity -1 was destroyed" for id -1.
      EXPECT_NE(std::string(err.what()).find("CEntity " + std::to_string(id) + " was destroyed"),
                std::string::npos)
          << err.what();
    }
  }
  StopHost();
}

TEST_F(CEntityTest, AWrapperDroppedWithoutDestroyHidesItsEntity) {
  StartEntityHost();
  auto e = std::make_unique<CEntity>(Record("Box"));
  Frames(1);
  const int id = e->GetID();
  ASSERT_TRUE(Service().HasEntity(id));
  // The destructor hides the entity immediately; the service no longer knows the id before the
  // next frame.
  e.reset();
  EXPECT_FALSE(Service().HasEntity(id));
  Frames(1);
  StopHost();
}

TEST_F(CEntityTest, BadAssetsAndBadUserDataFailTheShowAndKeepTheId) {
  StartEntityHost();
  // The field "colour" is not one the prefab reader accepts, so this file exists but cannot be
  // used.
  WritePackaged("Assets/BundleResources/Prefabs/Bad.prefab", R"({"name": "Bad", "colour": 1})");
  RecordingEntity missing(Record("Missing"));
  RecordingEntity bad(Record("Bad"));
  // Shows an entity directly, without a wrapper and with an int as user data, which the logic must
  // reject. Only the id comes back, so there is nothing to destroy for it at the end.
  const int foreign = EntityExtension::ShowEntity<CEntityLogic>("Box", std::any(42));
  RecordingEntity unknownGroup(Record("Box", "NoSuchGroup"));
  Frames(2);
  // Four causes lead to the same failed state: a missing file, an unreadable prefab, foreign user
  // data and an unknown group.
  for (int id : {missing.GetID(), bad.GetID(), foreign, unknownGroup.GetID()}) {
    EXPECT_TRUE(Service().IsFailedEntity(id)) << id;
  }
  EXPECT_TRUE(missing.calls.empty());
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "is not a CEntity"));
  // Four requests were made, so the counter stands at -4; a failure does not hand its number to a
  // later entity.
  EXPECT_EQ(EntityExtension::s_SerialId, -4) << "failed ids stay allocated";
  missing.Destroy();
  bad.Destroy();
  unknownGroup.Destroy();
  log_.Clear();
  StopHost();
}

// Both refusals come before an id is drawn, so the counter is still 0 at the end.
TEST_F(CEntityTest, NoServiceNoIdAndANullRecordIsRefused) {
  EXPECT_THROW(CEntity{nullptr}, NullReferenceError);
  auto* cfg = Record("Box");
  EXPECT_THROW(CEntity{cfg}, InvalidOperationError) << "no host: no entity service";
  EXPECT_EQ(EntityExtension::s_SerialId, 0);
}

}  // namespace
}  // namespace ruvo::testing
