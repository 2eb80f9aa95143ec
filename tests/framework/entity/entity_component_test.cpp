/*
 * Drives the entity service inside a real engine: prefabs written to a temporary folder are shown,
 * attached, hidden and pooled while the tests step the frames by hand. Probe logics write their
 * hook calls into a journal and event handlers collect what the service raised, so whole sequences
 * are compared and not just end states. The usual path is Show, a Step in which the request lands,
 * then TakeJournal, which also empties the journal for the next stage. The journal pointer and the
 * optional OnShow hook are globals that the service-made logics can reach; TearDown resets both.
 */
#include "framework/entity/entity_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "framework/entity/entity_events.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "support/temp_folder.h"
#include "framework/thread/main_thread_queue_component.h"

namespace ruvo::framework {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// What the probe logics did, in order: "<id> <hook>[ <other id>]".
std::vector<std::string>* gJournal = nullptr;
// Runs inside a probe's OnShow, before the base handling, when set.
std::function<void(EntityLogic&)> gOnShow;

// OnShow and OnRecycle are noted before the base handling, the other hooks after it. Keep that in
// mind when changing an expected order: whatever a base call sets off is journalled after the
// first two but before the others.
class ProbeLogic : public EntityLogic {
 protected:
  void Note(const std::string& what) {
    // The id is read at the time of the call, so a logic that comes back from the pool notes under
    // its new id.
    if (gJournal != nullptr) gJournal->push_back(std::to_string(Id()) + " " + what);
  }
  void OnInit(const std::any& userData) override {
    EntityLogic::OnInit(userData);
    Note("OnInit");
  }
  void OnShow(const std::any& userData) override {
    Note("OnShow");
    // Sitting between the note and the base call, the hook can hide the entity in the middle of
    // its own show, and the test can then see whether the base handling switches it on again.
    if (gOnShow) gOnShow(*this);
    EntityLogic::OnShow(userData);
  }
  void OnHide(bool isShutdown, const std::any& userData) override {
    EntityLogic::OnHide(isShutdown, userData);
    Note(isShutdown ? "OnHide shutdown" : "OnHide");
  }
  void OnAttached(EntityLogic& child, engine::Transform& at, const std::any& userData) override {
    EntityLogic::OnAttached(child, at, userData);
    Note("OnAttached " + std::to_string(child.Id()));
  }
  void OnDetached(EntityLogic& child, const std::any& userData) override {
    EntityLogic::OnDetached(child, userData);
    Note("OnDetached " + std::to_string(child.Id()));
  }
  void OnAttachTo(EntityLogic& parent, engine::Transform& at, const std::any& userData) override {
    EntityLogic::OnAttachTo(parent, at, userData);
    Note("OnAttachTo " + std::to_string(parent.Id()));
  }
  void OnDetachFrom(EntityLogic& parent, const std::any& userData) override {
    EntityLogic::OnDetachFrom(parent, userData);
    Note("OnDetachFrom " + std::to_string(parent.Id()));
  }
  void OnRecycle() override {
    Note("OnRecycle");
    EntityLogic::OnRecycle();
  }
  void OnUpdate(float elapse, float realElapse) override {
    EntityLogic::OnUpdate(elapse, realElapse);
    Note("OnUpdate");
  }
};

// Adds no behaviour. Its separate type is the point: asking for it on an instance that carries a
// ProbeLogic forces the logic to be replaced.
class OtherLogic : public ProbeLogic {};

// Throws without reaching the base handling; the text "no table" is expected again at the end of
// the failure event's message.
class ThrowingLogic : public ProbeLogic {
 protected:
  void OnShow(const std::any&) override { throw InvalidOperationError("no table"); }
};

// One event as a handler saw it.
struct Seen {
  // One of "success", "failure" or "hidden", as set by the handlers in SetUp. Fields that the
  // handler does not fill stay empty: a success has no asset or group here, and a failure has no
  // logic.
  std::string kind;
  int id = 0;
  EntityLogic* logic = nullptr;
  std::string asset;
  std::string group;
  std::string message;
  std::any userData;
};

class EntityComponentTest : public ::testing::Test {
 protected:
  // Declared first and therefore destroyed last, since the engine reads its files from folders
  // inside it.
  testing::TempFolder dir;
  fs::path ro = dir / "ro";
  std::vector<std::string> journal;
  std::vector<Seen> seen;
  LogCapture log;
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  std::shared_ptr<MainThreadQueue> queue;
  // These three belong to the engine's scene and are not owned here. They dangle once `eng` is
  // reset, so a test that resets it early must not use them afterwards.
  ResourceComponent* resource = nullptr;
  EventComponent* events = nullptr;
  EntityComponent* entity = nullptr;

  static constexpr const char* kA = "Assets/a.prefab";
  static constexpr const char* kB = "Assets/b.prefab";

  void SetUp() override {
    gJournal = &journal;
    eng->GetApplication().SetStreamingAssetsPath(ro.string());
    eng->GetApplication().SetPersistentDataPath((dir / "rw").string());
    Write(kA, R"({"name": "A", "children": [{"name": "Socket"}]})");
    Write(kB, R"({"name": "B"})");
    auto& go = eng->GetScene().CreateGameObject("Framework");
    queue = go.AddComponent<MainThreadQueueComponent>()->Queue();
    // Makes a load asked for in one frame land in the next, however long the reading really takes.
    // The tests that name exact frames depend on it; the real time test switches it off.
    queue->SetFixedStepDelivery(true);
    events = go.AddComponent<EventComponent>();
    resource = go.AddComponent<ResourceComponent>();
    // Assets are read straight from the folder, so the text files made by Write serve as prefabs
    // without any bundle.
    resource->SetEditorResourceMode(true);
    entity = go.AddComponent<EntityComponent>();
    // Room for 8 pooled instances, each kept for 60 s when unused. The tests on this group stay
    // below both limits, so an instance missing from the pool was taken or destroyed, not trimmed
    // by age or number.
    ASSERT_TRUE(entity->AddEntityGroup("Unit", 60.0f, 8, 60.0f, 0));
    Subscribe<ShowEntitySuccessEventArgs>([this](const ShowEntitySuccessEventArgs& e) {
      seen.push_back({"success", e.EntityId(), e.Entity(), "", "", "", e.UserData()});
    });
    Subscribe<ShowEntityFailureEventArgs>([this](const ShowEntityFailureEventArgs& e) {
      seen.push_back({"failure", e.EntityId(), nullptr, e.EntityAssetName(), e.EntityGroupName(),
                      e.ErrorMessage(), e.UserData()});
    });
    Subscribe<HideEntityCompleteEventArgs>([this](const HideEntityCompleteEventArgs& e) {
      seen.push_back({"hidden", e.EntityId(), e.Entity(), e.EntityAssetName(), e.EntityGroupName(),
                      "", e.UserData()});
    });
  }

  void TearDown() override {
    // The engine goes first because its teardown can still call hooks that write to the journal;
    // the globals are cleared only when nothing is left to use them.
    eng.reset();
    gJournal = nullptr;
    gOnShow = nullptr;
  }

  // Subscribes under the id of E itself, which is what makes the cast back to E inside the handler
  // valid.
  template <class E>
  void Subscribe(std::function<void(const E&)> f) {
    events->Subscribe(E::EventId(), EventHandler([f](const EventSender&, const GameEventArgs& a) {
                        f(static_cast<const E&>(a));
                      }));
  }

  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(ruvo::testing::WriteTextFile(ro / name, text));
  }
  // A step is 1/60 s, so tests can turn frames into time: 30 steps make 0.5 s.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng->Step(1.0f / 60.0f);
  }
  // Only places the request, at priority 0; nothing is shown before a Step. A test that needs
  // another priority calls ShowEntity itself.
  template <class T = ProbeLogic>
  void Show(int id, const std::string& asset = kA, const std::string& group = "Unit",
            std::any userData = {}) {
    entity->ShowEntity<T>(id, asset, group, 0, std::move(userData));
  }
  // For shown entities only, as the result of GetEntity is dereferenced straight away.
  engine::GameObject& Object(int id) { return entity->GetEntity(id)->GetGameObject(); }
  std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const Seen& s : seen) out.push_back(s.kind + " " + std::to_string(s.id));
    return out;
  }
};

TEST_F(EntityComponentTest, ShowRunsInitThenShowInTheNextFrameAndUpdatesInShowOrder) {
  Step();
  // Remembered to prove that the shows land exactly one frame after the request, and not merely at
  // some later time.
  const std::int64_t asked = eng->GetTime().FrameCount();
  Show(-1, kA, "Unit", std::string("data"));
  Show(-2, kB);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(entity->IsLoadingEntity(-1));
  EXPECT_FALSE(entity->HasEntity(-1));
  EXPECT_EQ(entity->GetEntityGroup("Unit")->LoadingEntityCount(), 2);
  EXPECT_THAT(entity->GetAllLoadingEntityIds(), ElementsAre(-1, -2));

  Step();
  EXPECT_EQ(eng->GetTime().FrameCount(), asked + 1);
  // Each entity goes through init and show before the next one starts. Updates begin after both
  // are shown, still within the landing frame.
  EXPECT_THAT(TakeJournal(), ElementsAre("-1 OnInit", "-1 OnShow", "-2 OnInit", "-2 OnShow",
                                         "-1 OnUpdate", "-2 OnUpdate"));
  ASSERT_TRUE(entity->HasEntity(-1));
  EntityLogic* logic = entity->GetEntity(-1);
  EXPECT_EQ(logic->Id(), -1);
  EXPECT_EQ(logic->EntityAssetName(), kA);
  EXPECT_EQ(logic->Group(), entity->GetEntityGroup("Unit"));
  EXPECT_TRUE(logic->Available());
  EXPECT_TRUE(Object(-1).ActiveInHierarchy());
  // Instances hang under "Entity Instances", then the group's name, and carry the name of the
  // prefab's root. The attach test looks up its socket by this path.
  EXPECT_EQ(eng->GetScene().Find("Entity Instances/Unit/A"), &Object(-1));
  EXPECT_EQ(entity->GetEntityGroup("Unit")->EntityCount(), 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, "success");
  EXPECT_EQ(seen[0].logic, logic);
  EXPECT_EQ(std::any_cast<std::string>(seen[0].userData), "data");
  EXPECT_THAT(entity->GetAllLoadedEntities(), ElementsAre(logic, entity->GetEntity(-2)));

  Step();
  EXPECT_THAT(TakeJournal(), ElementsAre("-1 OnUpdate", "-2 OnUpdate"));
}

// A pooled instance is at hand in the ShowEntity call, yet the show lands in the next frame,
// ordered with the loads by request order.
TEST_F(EntityComponentTest, PooledShowsLandInTheNextFrameInRequestOrderLikeLoads) {
  Show(1);
  Step();
  engine::GameObject* instance = &Object(1);
  entity->HideEntity(1);
  TakeJournal();
  Step();
  const std::int64_t asked = eng->GetTime().FrameCount();
  Show(2, kB);  // loads
  Show(3);      // pooled
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(entity->IsLoadingEntity(3));
  // The instance left the pool with the request, before the show landed, so a second request in
  // the same frame could not take it too.
  EXPECT_EQ(entity->GetEntityGroup("Unit")->PooledInstanceCount(), 0);  // reserved
  Step();
  EXPECT_EQ(eng->GetTime().FrameCount(), asked + 1);
  // 2 comes first although its prefab had to be loaded, since it was asked for first. 3 has no
  // OnInit because its logic came back together with the instance.
  EXPECT_THAT(TakeJournal(),
              ElementsAre("2 OnInit", "2 OnShow", "3 OnShow", "2 OnUpdate", "3 OnUpdate"));
  EXPECT_EQ(&Object(3), instance);
}

// Pooled shows asked for one after another are delivered together, yet each keeps the place
// and frame it would have alone: among loads, other priorities, cancellations and shows that a
// delivered show's hook asks for.
TEST_F(EntityComponentTest, PooledShowsKeepTheirPlaceAmongLoadsPrioritiesAndHookShows) {
  // Leaves five instances of kA in the pool, exactly as many as 10, 11, 13, 14 and 15 will
  // reserve; 12 wants kB and has to load.
  for (int id = 1; id <= 5; ++id) Show(id);
  Step();
  for (int id = 1; id <= 5; ++id) entity->HideEntity(id);
  Step();
  TakeJournal();
  seen.clear();
  gOnShow = [&](EntityLogic& logic) {
    if (logic.Id() != 10) return;
    entity->HideEntity(11);  // still loading: cancelled, its instance back in the pool
    Show(16);                // takes that instance; lands in the next frame
  };
  Show(10);
  Show(11);
  Show(12, kB);  // loads
  Show(13);
  entity->ShowEntity<ProbeLogic>(14, kA, "Unit", 5);
  Show(15);
  // The loading list keeps the order of the requests. Priority changes the delivery alone, so 14
  // is still listed fifth here though it lands first.
  EXPECT_THAT(entity->GetAllLoadingEntityIds(), ElementsAre(10, 11, 12, 13, 14, 15));
  EXPECT_TRUE(journal.empty());
  Step();
  // 14 leads with priority 5 against 0. Then 10's hook cancels 11, and 12, 13 and 15 follow in
  // request order. 16 was asked for during the delivery, so it waits for the next frame although
  // its instance was already at hand.
  EXPECT_THAT(TakeJournal(),
              ElementsAre("14 OnShow", "10 OnShow", "12 OnInit", "12 OnShow", "13 OnShow",
                          "15 OnShow", "14 OnUpdate", "10 OnUpdate", "12 OnUpdate", "13 OnUpdate",
                          "15 OnUpdate"));
  EXPECT_FALSE(entity->HasEntity(11));
  EXPECT_THAT(entity->GetAllLoadingEntityIds(), ElementsAre(16));
  gOnShow = nullptr;
  Step();
  // 16 is shown before the updates of its frame begin, yet it is updated last, because updates run
  // in the order of the shows.
  EXPECT_THAT(TakeJournal(), ElementsAre("16 OnShow", "14 OnUpdate", "10 OnUpdate", "12 OnUpdate",
                                         "13 OnUpdate", "15 OnUpdate", "16 OnUpdate"));
  EXPECT_THAT(Kinds(), ElementsAre("success 14", "success 10", "success 12", "success 13",
                                   "success 15", "success 16"));
  // 10, 12, 13, 14, 15 and 16 are shown; the cancelled 11 does not count.
  EXPECT_EQ(entity->EntityCount(), 6);
}

// Enough shows and hides that the order lists drop their stale entries more than once.
TEST_F(EntityComponentTest, ManyShowsAndHidesKeepShowOrderRequestOrderAndCounts) {
  // A capacity of 200 is above the 120 ids used, so no hidden instance is pushed out of the pool
  // during the test.
  ASSERT_TRUE(entity->AddEntityGroup("Crowd", 60.0f, 200, 60.0f, 0));
  std::vector<int> loading, shown;
  for (int id = 1; id <= 120; ++id) {
    Show(id, kB, "Crowd");
    // Of the 120 ids the 40 multiples of three are cancelled while loading, which leaves 80. The
    // 40 even ones among those are hidden after their show, so 40 odd ids stay: 1, 5, 7, 11 and so
    // on.
    if (id % 3 == 0) {
      entity->HideEntity(id);  // cancelled while loading
    } else {
      loading.push_back(id);
    }
  }
  EXPECT_EQ(entity->GetAllLoadingEntityIds(), loading);
  Step();
  for (int id : loading) {
    if (id % 2 == 0) {
      entity->HideEntity(id);
    } else {
      shown.push_back(id);
    }
  }
  EXPECT_EQ(entity->EntityCount(), static_cast<int>(shown.size()));
  std::vector<int> listed;
  for (EntityLogic* logic : entity->GetAllLoadedEntities()) listed.push_back(logic->Id());
  EXPECT_EQ(listed, shown);
  EXPECT_TRUE(entity->GetAllLoadingEntityIds().empty());
  TakeJournal();
  Step();
  std::vector<std::string> updates;
  for (int id : shown) updates.push_back(std::to_string(id) + " OnUpdate");
  // Hides in the middle of the list must neither disturb the order of the remaining updates nor
  // leave an update for a hidden entity.
  EXPECT_EQ(TakeJournal(), updates);
  entity->HideAllLoadedEntities();
  EXPECT_EQ(entity->EntityCount(), 0);
  EXPECT_TRUE(entity->GetAllLoadedEntities().empty());
  EXPECT_EQ(entity->GetEntityGroup("Crowd")->EntityCount(), 0);
}

TEST_F(EntityComponentTest, InRealTimeAPooledShowLandsAtTheNextDrainNotInTheCall) {
  queue->SetFixedStepDelivery(false);
  Show(1);
  // With fixed steps off the load takes real time, so the loop sleeps 1 ms a round and gives up
  // after 2000 rounds; a load that never lands fails the assertion below instead of hanging.
  for (int i = 0; i < 2000 && !entity->HasEntity(1); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(entity->HasEntity(1));
  entity->HideEntity(1);
  TakeJournal();
  Show(2);
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(entity->HasEntity(2));
  // One step is enough this time: the instance is already in the pool and there is no load to wait
  // for.
  Step();
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnShow", "2 OnUpdate"));
}

TEST_F(EntityComponentTest, HideRecyclesIntoThePoolAndAReuseKeepsTheLogicWithoutInit) {
  Show(1);
  Step();
  EntityLogic* logic = entity->GetEntity(1);
  engine::GameObject* instance = &Object(1);
  TakeJournal();
  seen.clear();

  EXPECT_TRUE(entity->HideEntity(1, 7));
  // Both hooks run inside HideEntity. The event for the hide is looked for only after the next
  // step, together with the user data 7 given to this call.
  EXPECT_THAT(TakeJournal(), ElementsAre("1 OnHide", "1 OnRecycle"));
  EXPECT_FALSE(entity->HasEntity(1));
  EXPECT_FALSE(instance->ActiveSelf());
  EXPECT_FALSE(logic->Available());
  EntityGroup* unit = entity->GetEntityGroup("Unit");
  // A hidden instance changes sides: it is counted in the pool and no longer among the group's
  // entities.
  EXPECT_EQ(unit->PooledInstanceCount(), 1);
  EXPECT_EQ(unit->EntityCount(), 0);
  EXPECT_TRUE(unit->HasPooledInstance(kA));
  Step();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, "hidden");
  EXPECT_EQ(seen[0].logic, logic);
  EXPECT_EQ(seen[0].group, "Unit");
  EXPECT_EQ(std::any_cast<int>(seen[0].userData), 7);

  // The id is free again once hidden; the instance and its logic come back without OnInit.
  const std::size_t objects = eng->GetScene().ObjectCount();
  Show(1);
  Step();
  EXPECT_THAT(TakeJournal(), ElementsAre("1 OnShow", "1 OnUpdate"));
  EXPECT_EQ(entity->GetEntity(1), logic);
  EXPECT_EQ(&Object(1), instance);
  // An unchanged number of scene objects shows that the second show did not create another
  // instance.
  EXPECT_EQ(eng->GetScene().ObjectCount(), objects);

  // Another logic type replaces the logic on the reused instance, with OnInit of the new one.
  entity->HideEntity(1);
  TakeJournal();
  // Same prefab, other logic type: the instance is still reused, but its ProbeLogic does not fit
  // the request.
  Show<OtherLogic>(2);
  Step();
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnInit", "2 OnShow", "2 OnUpdate"));
  EXPECT_EQ(&Object(2), instance);
  EXPECT_NE(dynamic_cast<OtherLogic*>(entity->GetEntity(2)), nullptr);
  // The replaced logic must be off the object, otherwise two logics would share one instance.
  EXPECT_EQ(instance->GetComponents<EntityLogic>().size(), 1u);
}

TEST_F(EntityComponentTest, APooledInstanceDestroyedElsewhereIsPassedOverAndTrimmedByTheFrame) {
  Show(1);
  Show(2);
  Step();
  engine::GameObject* first = &Object(1);
  ASSERT_TRUE(entity->HideEntity(1));
  ASSERT_TRUE(entity->HideEntity(2));
  EntityGroup* unit = entity->GetEntityGroup("Unit");
  ASSERT_EQ(unit->PooledInstanceCount(), 2);
  // Destroyed without the service's knowledge while it lies in the pool, so one of the two pool
  // entries is now dead.
  engine::Object::DestroyImmediate(first);
  Show(3);  // the newest pooled instance is the live one of entity 2
  Show(4);  // only the destroyed one is left: a fresh load
  // Two entries less the live one reserved for 3 leave 1. Taking an instance skips a dead entry
  // but does not remove it.
  EXPECT_EQ(unit->PooledInstanceCount(), 1) << "the dead instance waits for the frame's trim";
  Step();
  EXPECT_EQ(unit->PooledInstanceCount(), 0);
  ASSERT_TRUE(entity->HasEntity(3));
  ASSERT_TRUE(entity->HasEntity(4));
  EXPECT_NE(&Object(4), &Object(3));
}

TEST_F(EntityComponentTest, HideWhileLoadingCancelsTheShowAndPoolsTheLateInstanceSilently) {
  Show(1);
  EXPECT_TRUE(entity->HideEntity(1));
  EXPECT_FALSE(entity->IsLoadingEntity(1));
  // Steps far enough for the cancelled load to land. Its instance goes into the pool, and neither
  // a hook nor an event may tell of it.
  Step(2);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(seen.empty());
  EntityGroup* unit = entity->GetEntityGroup("Unit");
  EXPECT_EQ(unit->PooledInstanceCount(), 1);

  // A cancelled show of a reserved pooled instance gives it back, again without a callback;
  // the id of a cancelled show may be used again.
  Show(1);
  // 1 holds the only pooled instance at this moment, so 2 loads its own. Once 1 is cancelled its
  // instance is back, which is why the count is 1 before and after the step.
  Show(2);
  EXPECT_TRUE(entity->HideEntity(1));
  EXPECT_EQ(unit->PooledInstanceCount(), 1);
  Step();
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnInit", "2 OnShow", "2 OnUpdate"));
  EXPECT_EQ(unit->PooledInstanceCount(), 1);
  EXPECT_THAT(Kinds(), ElementsAre("success 2"));
}

TEST_F(EntityComponentTest, HideOfAHiddenOrUnknownIdIsRefusedWithAWarning) {
  Show(1);
  Step();
  ASSERT_TRUE(entity->HideEntity(1));
  Step();
  seen.clear();
  TakeJournal();
  // 1 was shown and hidden, 99 was never asked for, and both get the same refusal. The pool count
  // of 1 at the end shows that the second hide did not pool the instance twice.
  for (int id : {1, 99}) {
    log.Clear();
    EXPECT_FALSE(entity->HideEntity(id));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Hide entity " + std::to_string(id) +
                                               " refused: the entity is not shown or loading."));
  }
  Step();
  EXPECT_TRUE(seen.empty());
  EXPECT_THAT(TakeJournal(), ElementsAre());
  EXPECT_EQ(entity->GetEntityGroup("Unit")->PooledInstanceCount(), 1);
}

TEST_F(EntityComponentTest, FailuresRaiseTheEventWithAClearMessageAndKeepTheIdAllocated) {
  Write("Assets/bad.prefab", R"({"name": "Bad", "colour": 1})");
  // The rows fail at different stages: no such group, no such asset, a file that is not a valid
  // prefab, and a logic that throws while it is shown. `message` holds just the reason; the common
  // beginning with id, asset and group is checked separately in the loop.
  struct Case {
    const char* asset;
    const char* group;
    bool throws;  // a logic whose OnShow throws
    const char* message;
  } cases[] = {
      {kA, "Nowhere", false, "the entity group 'Nowhere' does not exist"},
      {"Assets/missing.prefab", "Unit", false,
       "cannot load the asset 'Assets/missing.prefab' (NotExist)"},
      {"Assets/bad.prefab", "Unit", false, "is not a valid prefab: colour: unknown key"},
      {kB, "Unit", true, "OnShow failed: no table"},
  };
  int id = -10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    --id;
    seen.clear();
    log.Clear();
    if (c.throws) {
      Show<ThrowingLogic>(id, c.asset, c.group, 5);
    } else {
      Show(id, c.asset, c.group, 5);
    }
    Step(2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "failure");
    EXPECT_EQ(seen[0].id, id);
    EXPECT_EQ(seen[0].asset, c.asset);
    EXPECT_EQ(seen[0].group, c.group);
    EXPECT_EQ(std::any_cast<int>(seen[0].userData), 5);
    EXPECT_THAT(seen[0].message, HasSubstr("Show entity " + std::to_string(id) + " ('" + c.asset +
                                           "' in group '" + c.group + "') failed: "));
    EXPECT_THAT(seen[0].message, HasSubstr(c.message));
    // The log carries the same text as the event. A hook that throws is logged as an error, the
    // other failures as warnings.
    EXPECT_TRUE(log.Has(c.throws ? LogLevel::Error : LogLevel::Warning, seen[0].message));
    EXPECT_FALSE(entity->HasEntity(id));
    EXPECT_FALSE(entity->IsLoadingEntity(id));
    // A failed id stays taken: showing it again throws, and hiding it is refused without freeing
    // it. The loop therefore counts down to a fresh id for each row, from -11 to -14.
    EXPECT_TRUE(entity->IsFailedEntity(id));
    EXPECT_THROW(Show(id, kA), InvalidOperationError);
    EXPECT_FALSE(entity->HideEntity(id));
    EXPECT_TRUE(log.Has(LogLevel::Warning,
                        "Hide entity " + std::to_string(id) + " refused: its show failed."));
  }
  // Nothing stays held: no asset in the cache, no instance in a pool.
  EXPECT_EQ(resource->LoadedAssetCount(), 0u);
  // The throwing logic already had an instance when it failed. That instance must not be kept for
  // reuse, so the pool stays empty.
  EXPECT_EQ(entity->GetEntityGroup("Unit")->PooledInstanceCount(), 0);
  EXPECT_EQ(entity->GetEntityGroup("Unit")->EntityCount(), 0);
}

TEST_F(EntityComponentTest, ShowingAnIdInUseIsAnError) {
  Show(1);
  // An id is taken from the request on, both while it loads and once it is shown. The refused
  // calls ask for kB, so finding kA at the end proves that they did not touch the first show.
  EXPECT_THROW(Show(1, kB), InvalidOperationError);
  Step();
  EXPECT_THROW(Show(1, kB), InvalidOperationError);
  EXPECT_EQ(entity->GetEntity(1)->EntityAssetName(), kA);
}

TEST_F(EntityComponentTest, AttachReparentsUnderTheNamedTransformAndDetachBringsItHome) {
  Show(1);
  Show(2, kB);
  Step();
  TakeJournal();
  engine::GameObject& socket = *eng->GetScene().Find("Entity Instances/Unit/A/Socket");
  EXPECT_TRUE(entity->AttachEntity(2, 1, "Socket"));
  // The child's hook runs before the parent's, on attach and on detach alike.
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnAttachTo 1", "1 OnAttached 2"));
  EXPECT_EQ(Object(2).GetTransform().Parent(), &socket.GetTransform());
  EXPECT_EQ(entity->GetParentEntity(2), entity->GetEntity(1));
  EXPECT_THAT(entity->GetChildEntities(1), ElementsAre(entity->GetEntity(2)));

  // Refusals change nothing.
  for (const auto& [child, parent, path, why] :
       std::vector<std::tuple<int, int, std::string, std::string>>{
           {1, 2, "", "the parent is the child or one of its descendants"},
           {1, 1, "", "an entity cannot be attached to itself"},
           {2, 1, "Nope", "entity 1 has no child transform 'Nope'"},
           {2, 9, "", "the parent is not shown or loading"}}) {
    // Cleared for each row, so the warning found belongs to this refusal. The first row would
    // close a loop, as 2 already hangs below 1.
    log.Clear();
    EXPECT_FALSE(entity->AttachEntity(child, parent, path));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Attach entity " + std::to_string(child) +
                                               " to entity " + std::to_string(parent) +
                                               " refused: " + why + "."))
        << why;
  }
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(Object(2).GetTransform().Parent(), &socket.GetTransform());

  EXPECT_TRUE(entity->DetachEntity(2));
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnDetachFrom 1", "1 OnDetached 2"));
  // Home is the instance root of the entity's group, not the top of the scene.
  EXPECT_EQ(Object(2).GetTransform().Parent(),
            &entity->GetEntityGroup("Unit")->InstanceRoot()->GetTransform());
  EXPECT_EQ(entity->GetParentEntity(2), nullptr);
  EXPECT_FALSE(entity->DetachEntity(2));  // not attached: nothing to do
  EXPECT_TRUE(journal.empty());
}

TEST_F(EntityComponentTest, AnAttachAskedForWhileLoadingIsDoneOnceBothAreShown) {
  Show(1);
  Step();
  Show(2, kB);
  TakeJournal();
  // Accepted although 2 is still loading. The request is remembered and no hook runs until the
  // show has landed.
  EXPECT_TRUE(entity->AttachEntity(2, 1, ""));
  EXPECT_TRUE(journal.empty());
  Step();
  // The waiting attach is carried out right after the show of 2 and before the updates, so the
  // first update of 2 already finds it in place.
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnInit", "2 OnShow", "2 OnAttachTo 1", "1 OnAttached 2",
                                         "1 OnUpdate", "2 OnUpdate"));
  // An empty path means the parent's own transform.
  EXPECT_EQ(Object(2).GetTransform().Parent(), &Object(1).GetTransform());

  // A queued attach dies with a cancelled show, and a detach cancels it.
  Show(3, kB);
  Show(4, kB);
  EXPECT_TRUE(entity->AttachEntity(3, 1));
  // The other way round: here the child is shown and it is the parent, 4, that is still loading.
  // Hiding 4 must end the wait, or 1 would later be attached to an entity that is gone.
  EXPECT_TRUE(entity->AttachEntity(1, 4));
  EXPECT_TRUE(entity->DetachEntity(3));
  EXPECT_TRUE(entity->HideEntity(4));
  Step();
  EXPECT_EQ(entity->GetParentEntity(3), nullptr);
  EXPECT_EQ(entity->GetParentEntity(1), nullptr);
}

TEST_F(EntityComponentTest, HidingAParentDetachesItsChildrenFirst) {
  Show(1);
  Show(2, kB);
  Show(3, kB);
  Step();
  entity->AttachEntity(2, 1, "Socket");
  entity->AttachEntity(3, 1);
  TakeJournal();
  EXPECT_TRUE(entity->HideEntity(1));
  // The children leave in the order in which they were attached, each with its pair of hooks, and
  // only then does the parent get OnHide.
  EXPECT_THAT(TakeJournal(), ElementsAre("2 OnDetachFrom 1", "1 OnDetached 2", "3 OnDetachFrom 1",
                                         "1 OnDetached 3", "1 OnHide", "1 OnRecycle"));
  const engine::Transform& home = entity->GetEntityGroup("Unit")->InstanceRoot()->GetTransform();
  for (int child : {2, 3}) {
    EXPECT_TRUE(entity->HasEntity(child));
    EXPECT_EQ(Object(child).GetTransform().Parent(), &home);
    // An object is active in the hierarchy only if its parents are. Had the children stayed below
    // the hidden parent, they would have gone dark with it.
    EXPECT_TRUE(Object(child).ActiveInHierarchy());
  }
  // A child hidden while attached leaves its parent first.
  Show(1);
  Step();
  entity->AttachEntity(2, 1);
  TakeJournal();
  entity->HideEntity(2);
  EXPECT_THAT(TakeJournal(),
              ElementsAre("2 OnDetachFrom 1", "1 OnDetached 2", "2 OnHide", "2 OnRecycle"));
  EXPECT_TRUE(entity->GetChildEntities(1).empty());
}

TEST_F(EntityComponentTest, HookThatHidesItsOwnEntityDuringShowIsNotShownAfterwards) {
  EntityLogic* shown = nullptr;
  gOnShow = [&](EntityLogic& logic) {
    shown = &logic;
    // Calls back into the service while it is still delivering this very show; the hide runs to
    // its end before OnShow returns.
    entity->HideEntity(logic.Id());
  };
  Show(1);
  Step();
  EXPECT_THAT(TakeJournal(), ElementsAre("1 OnInit", "1 OnShow", "1 OnHide", "1 OnRecycle"));
  EXPECT_FALSE(entity->HasEntity(1));
  EntityGroup* unit = entity->GetEntityGroup("Unit");
  ASSERT_EQ(unit->PooledInstanceCount(), 1);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->GetGameObject().ActiveSelf());  // the base show did not undo the hide
  // No success event may follow, since the entity was already hidden when its show came to an end.
  EXPECT_THAT(Kinds(), ElementsAre("hidden 1"));
}

TEST_F(EntityComponentTest, PoolCapacityAndExpiryDestroyInstancesAndGiveTheAssetBack) {
  // "Small" keeps one instance for 0.5 s, while "None" has a capacity of 0 and keeps nothing.
  ASSERT_TRUE(entity->AddEntityGroup("Small", 0.0f, 1, 0.5f, 0));
  ASSERT_TRUE(entity->AddEntityGroup("None", 0.0f, 0, 60.0f, 0));
  Show(1, kA, "Small");
  Show(2, kA, "Small");
  Show(3, kB, "None");
  Step();
  // Assets are counted once however many entities use them: kA serves 1 and 2, kB serves 3, which
  // makes 2.
  EXPECT_EQ(resource->LoadedAssetCount(), 2u);
  const std::size_t objects = eng->GetScene().ObjectCount();

  // Capacity: the second hidden instance of "Small" pushes the first out; "None" keeps none,
  // so its asset goes back with its only instance.
  entity->HideEntity(1);
  entity->HideEntity(2);
  entity->HideEntity(3);
  EntityGroup* small = entity->GetEntityGroup("Small");
  EXPECT_EQ(small->PooledInstanceCount(), 1);
  EXPECT_EQ(entity->GetEntityGroup("None")->PooledInstanceCount(), 0);
  // Gone are the first kA instance, pushed out by the second, and the kB instance. The remaining
  // kA instance is hidden but still in the scene, and keeps its asset loaded.
  EXPECT_EQ(eng->GetScene().ObjectCount(), objects - 2 - 1);
  EXPECT_EQ(resource->LoadedAssetCount(), 1u);

  // Expiry: unused for 0.5 s of unscaled time, the last instance goes, and the asset with it.
  Step(29);
  EXPECT_EQ(small->PooledInstanceCount(), 1);
  // 29 steps are about 0.483 s, still short of the 0.5 s; with 2 more it is 31 steps or about
  // 0.517 s. Staying clear of exactly 30 keeps float rounding from deciding the result.
  Step(2);
  EXPECT_EQ(small->PooledInstanceCount(), 0);
  EXPECT_EQ(resource->LoadedAssetCount(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(EntityComponentTest, GroupsRefuseBadSettings) {
  EXPECT_FALSE(entity->AddEntityGroup("Unit", 1.0f, 1, 1.0f, 0));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Add entity group 'Unit' refused: the name is taken."));
  EXPECT_FALSE(entity->AddEntityGroup("", 1.0f, 1, 1.0f, 0));
  // The "X" calls each carry one bad value: a capacity of -1, a negative first time, and NaN as
  // the expiry. All are refused by returning false, and no group is left behind.
  EXPECT_FALSE(entity->AddEntityGroup("X", 1.0f, -1, 1.0f, 0));
  EXPECT_FALSE(entity->AddEntityGroup("X", -1.0f, 1, 1.0f, 0));
  EXPECT_FALSE(entity->AddEntityGroup("X", 1.0f, 1, std::nanf(""), 0));
  EXPECT_FALSE(entity->HasEntityGroup("X"));
  EXPECT_EQ(entity->EntityGroupCount(), 1);
  // On an existing group a bad capacity throws instead of returning false.
  EXPECT_THROW(entity->GetEntityGroup("Unit")->SetInstanceCapacity(-1), ArgumentOutOfRangeError);
}

TEST_F(EntityComponentTest, TeardownHidesShownEntitiesAsShutdownAndDropsLoadingOnes) {
  Show(1);
  Show(2, kB);
  Step();
  entity->AttachEntity(2, 1);
  // Puts the kB instance into the pool, where 3 picks it up below. 4 and 5 then find nothing
  // pooled for their assets and have to load, so both kinds of pending show are present at the
  // quit.
  entity->HideEntity(2);
  Show(3, kB);  // from the pool, not delivered yet
  Show(4);      // loading from the resource manager
  Show(5, kB);
  // Leaves an attach waiting as well, which the shutdown has to drop along with the show of 5.
  entity->AttachEntity(5, 1);
  TakeJournal();
  LogCounter counter;
  eng->Quit();
  // 1 is the one entity shown at this point; the pending shows of 3, 4 and 5 vanish without a
  // hook.
  EXPECT_THAT(TakeJournal(), ElementsAre("1 OnHide shutdown", "1 OnRecycle"));
  eng.reset();
  // Destroying the engine after the quit must not hide the entities a second time.
  EXPECT_THAT(TakeJournal(), ElementsAre());
  EXPECT_EQ(counter.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(counter.Failures(), 0u);
}

// Without a quit the scene's teardown destroys the instances (made after the service) first:
// their logics are not called into once destroyed, and nothing is logged.
TEST_F(EntityComponentTest, ATeardownWithoutQuitCallsNoDestroyedLogic) {
  Show(1);
  Show(2, kB);
  Step();
  // Adds a pending show, so the teardown meets loading entities as well as shown ones.
  Show(3);
  TakeJournal();
  LogCounter counter;
  eng.reset();
  EXPECT_THAT(TakeJournal(), ElementsAre());
  EXPECT_EQ(counter.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(counter.Failures(), 0u);
}

// The resource manager outlives a destroyed entity service: a load it still delivers reaches no
// callback of the service and its use of the asset goes straight back.
TEST_F(EntityComponentTest, ALoadLandingAfterTheServiceIsDestroyedLeavesNothingHeld) {
  Show(1);
  Step();
  Show(2, kB);
  TakeJournal();
  // For the shown entity this is a shutdown, with the same two hooks as at a quit. 2 is still
  // loading and hears nothing.
  engine::Object::DestroyImmediate(entity);
  // The component is deleted by the line above, so the fixture's pointer must not be used again.
  entity = nullptr;
  EXPECT_THAT(TakeJournal(), ElementsAre("1 OnHide shutdown", "1 OnRecycle"));
  Step(2);
  EXPECT_TRUE(journal.empty());
  // Zero covers both assets: kB from the late load, and kA, whose use was given back when the
  // service went down with entity 1.
  EXPECT_EQ(resource->LoadedAssetCount(), 0u);
  EXPECT_EQ(resource->LoadingAssetCount(), 0u);
  EXPECT_EQ(eng->GetScene().Find("Entity Instances"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(EntityComponentTest, AnInstanceDestroyedElsewhereIsForgottenWithAWarning) {
  Show(1);
  Show(2, kB);
  Step();
  // The attach puts 2's object below 1's, so destroying one object loses two entities, the second
  // without being named.
  entity->AttachEntity(2, 1);
  TakeJournal();
  engine::Object::DestroyImmediate(&Object(1));  // takes the attached child's object too
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Entity 1 ('Assets/a.prefab') lost its instance"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Entity 2 ('Assets/b.prefab') lost its instance"));
  EXPECT_FALSE(entity->HasEntity(1));
  EXPECT_FALSE(entity->HasEntity(2));
  // No OnHide or OnRecycle here: the logics were components of the destroyed objects, so nothing
  // is left to call.
  EXPECT_THAT(TakeJournal(), ElementsAre());
  // The uses of both assets must be given back even though the service did not destroy the
  // instances itself.
  EXPECT_EQ(resource->LoadedAssetCount(), 0u);
  EXPECT_EQ(entity->GetEntityGroup("Unit")->EntityCount(), 0);
  Show(1);  // the id is free again
  Step();
  EXPECT_TRUE(entity->HasEntity(1));
}

}  // namespace
}  // namespace ruvo::framework
