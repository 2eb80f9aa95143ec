/*
 * Checks that object pools hand out, take back, trim, expire and destroy their objects at the
 * right moments. Each pooled ItemObject wraps a scene object and writes its hooks to a journal, so
 * the tests compare what happened and in what order. Take empties the journal, and is often called
 * first to drop the entries of the setup. Time passes only through Step, at 60 frames a second,
 * and this decides both the age of unused objects and the automatic release.
 */
#include "framework/object_pool/object_pool_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "framework/log/log.h"

namespace ruvo::framework {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// What the objects did: "<target name> <hook>".
std::vector<std::string>* gJournal = nullptr;

class ItemObject : public ObjectBase {
 public:
  // Keeps its own copy of the target's name, so the journal can still name a target that has been
  // destroyed. Once Register accepts the object, the pool looks after it; until then it is the
  // caller's.
  static ItemObject* Create(engine::GameObject& target, std::string name = {}) {
    auto* o = ReferencePool::Acquire<ItemObject>();
    o->Initialize(std::move(name), &target);
    o->targetName_ = target.Name();
    return o;
  }
  bool CustomCanReleaseFlag() const override { return canRelease_; }
  void SetCanRelease(bool on) { canRelease_ = on; }
  // Runs before the object is reused. canRelease_ goes back to true, or a recycled object would
  // refuse release without being told to.
  void Clear() override {
    ObjectBase::Clear();
    targetName_.clear();
    canRelease_ = true;
  }

 protected:
  void OnSpawn() override { Note("OnSpawn"); }
  void OnUnspawn() override { Note("OnUnspawn"); }
  // Noted before the target is destroyed. A target that no longer exists reads as null and is
  // skipped, but the release is still noted.
  void Release(bool isShutdown) override {
    Note(isShutdown ? "Release shutdown" : "Release");
    if (auto* go = static_cast<engine::GameObject*>(Target())) engine::Object::DestroyImmediate(go);
  }

 private:
  void Note(const std::string& what) {
    if (gJournal != nullptr) gJournal->push_back(targetName_ + " " + what);
  }
  std::string targetName_;
  bool canRelease_ = true;
};

// Behaves the same but is a type of its own, to show that a pool is found by object type and name
// together.
class OtherObject : public ItemObject {};

class ObjectPoolComponentTest : public ::testing::Test {
 protected:
  // The journal and the log stand before the engine so that they outlive it, as its teardown may
  // still write to both.
  std::vector<std::string> journal;
  LogCapture log;
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  ObjectPoolComponent* pools = nullptr;

  void SetUp() override {
    gJournal = &journal;
    pools = eng->GetScene().CreateGameObject("Framework").AddComponent<ObjectPoolComponent>();
  }
  void TearDown() override {
    // The engine goes first, while the journal is still connected; hooks run by the teardown are
    // recorded this way.
    eng.reset();
    gJournal = nullptr;
  }
  engine::GameObject& Make(const std::string& name) {
    return eng->GetScene().CreateGameObject(name);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng->Step(1.0f / 60.0f);
  }
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

TEST_F(ObjectPoolComponentTest, SpawnHandsOutEachUnusedObjectToOneUserAtATime) {
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items", 60.0f, 8, 60.0f);
  EXPECT_TRUE(pools->HasObjectPool<ItemObject>("Items"));
  EXPECT_EQ(pools->GetObjectPool<ItemObject>("Items"), pool);
  EXPECT_FALSE(pool->AllowMultiSpawn());
  EXPECT_EQ(pool->Spawn(), nullptr);
  EXPECT_FALSE(pool->CanSpawn());

  engine::GameObject& a = Make("a");
  engine::GameObject& b = Make("b");
  // Registering as spawned puts the object in use at once and runs OnSpawn. Registering as unused
  // runs no hook, so only "a" shows up in the journal.
  pool->Register(ItemObject::Create(a), true);
  pool->Register(ItemObject::Create(b), false);
  EXPECT_THAT(Take(), ElementsAre("a OnSpawn"));
  EXPECT_EQ(pool->Count(), 2);
  EXPECT_EQ(pool->SpawnedCount(), 1);
  EXPECT_TRUE(pool->CanSpawn());

  ItemObject* got = pool->Spawn();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Target(), &b);
  EXPECT_EQ(pool->Spawn(), nullptr);  // both in use now
  EXPECT_TRUE(pool->Unspawn(got));
  // A frame between the two returns gives them different times, so that "a" is clearly the one
  // given back last.
  Step();
  // An object can be given back by its target as well as by the pooled object itself.
  EXPECT_TRUE(pool->Unspawn(&a));
  EXPECT_FALSE(pool->Unspawn(got));  // given back already
  EXPECT_THAT(Take(), ElementsAre("b OnSpawn", "b OnUnspawn", "a OnUnspawn"));
  EXPECT_EQ(pool->Spawn()->Target(), &a);  // the one given back last
  EXPECT_EQ(pool->Spawn()->Target(), &b);

  // A pool asked for by name and capacity only keeps its objects for good.
  auto* sized = pools->CreateSingleSpawnObjectPool<OtherObject>("Sized", 3);
  EXPECT_EQ(sized->Capacity(), 3);
  EXPECT_EQ(sized->ExpireTime(), ObjectPoolComponent::kDefaultExpireTime);

  // Names select among the unused objects.
  engine::GameObject& named = Make("n");
  pool->Register(ItemObject::Create(named, "Big"), false);
  // Both unnamed objects are out, and an object registered under a name is not handed out to a
  // request without one.
  EXPECT_FALSE(pool->CanSpawn());
  EXPECT_TRUE(pool->CanSpawn("Big"));
  EXPECT_EQ(pool->Spawn("Big")->Target(), &named);
}

TEST_F(ObjectPoolComponentTest, ABadCallIsRefusedAndChangesNothing) {
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items");
  engine::GameObject& a = Make("a");
  EXPECT_THROW(pool->Register(nullptr, false), NullReferenceError);
  ItemObject* first = ItemObject::Create(a);
  pool->Register(first, false);
  ItemObject* twin = ItemObject::Create(a);
  EXPECT_THROW(pool->Register(twin, false), ArgumentError);  // same target
  // A refused object was never taken over by the pool, so the caller has to give it back.
  ReferencePool::Release(twin);
  EXPECT_THROW(pool->Register(first, true), ArgumentError);
  EXPECT_EQ(pool->Count(), 1);

  EXPECT_FALSE(pool->Unspawn(&a));  // registered but not spawned
  engine::GameObject& stranger = Make("s");
  EXPECT_FALSE(pool->Unspawn(&stranger));
  EXPECT_TRUE(log.Has(LogLevel::Warning,
                      "Unspawn refused: the target is not a spawned object of the object pool "
                      "'Items'."));
  EXPECT_THROW(pools->CreateSingleSpawnObjectPool<ItemObject>("Items"), InvalidOperationError);
  EXPECT_NE(pools->CreateSingleSpawnObjectPool<OtherObject>("Items"), nullptr);  // other type
  EXPECT_THROW(pools->CreateSingleSpawnObjectPool<ItemObject>("Neg", 1.0f, -1),
               ArgumentOutOfRangeError);
  EXPECT_THROW(pool->SetExpireTime(-1.0f), ArgumentOutOfRangeError);
  // One pool per object type under the same name; the refused duplicate and the negative capacity
  // left none behind.
  EXPECT_EQ(pools->Count(), 2);
}

TEST_F(ObjectPoolComponentTest, AboveCapacityOnlyUnusedUnlockedObjectsAreReleased) {
  // The long times rule out expiry and automatic release, so whatever goes here goes because of
  // the capacity of 2.
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items", 1000.0f, 2, 1000.0f);
  engine::GameObject& usedObject = Make("used");
  const LifeRef used = usedObject.Life();
  pool->Register(ItemObject::Create(usedObject), true);
  ItemObject* locked = ItemObject::Create(Make("locked"));
  locked->SetLocked(true);
  pool->Register(locked, false);
  Take();
  // Capacity is a target, not a limit: the third object is taken, then the pool trims itself.
  pool->Register(ItemObject::Create(Make("extra")), false);
  EXPECT_THAT(Take(), ElementsAre("extra Release"));
  EXPECT_EQ(pool->Count(), 2);
  // With nothing releasable the pool stays above capacity.
  pool->Register(ItemObject::Create(Make("busy")), true);
  // Three objects against a capacity of 2, but two are in use and one is locked, so nothing can
  // go.
  EXPECT_THAT(Take(), ElementsAre("busy OnSpawn"));
  EXPECT_EQ(pool->Count(), 3);
  EXPECT_TRUE(used.Alive());
  // Unlocked, the locked object goes at the next release.
  EXPECT_TRUE(pool->SetLocked(locked->Target(), false));
  // Unlocking alone releases nothing. This call trims the excess, 3 less 2, and the unlocked
  // object is the only one free to go.
  pool->Release();
  EXPECT_THAT(Take(), ElementsAre("locked Release"));
  EXPECT_EQ(pool->Count(), 2);
  EXPECT_EQ(pool->SpawnedCount(), 2);
}

// Priority decides first and age only among equals: both objects of priority 0 go before the older
// one of priority 1. The capacity of 10 keeps the pool from trimming on its own.
TEST_F(ObjectPoolComponentTest, ReleaseOrderPrefersLowPriorityThenTheLongestUnused) {
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items", 1000.0f, 10, 1000.0f);
  std::vector<engine::GameObject*> objects;
  for (const char* name : {"p1 old", "p0 new", "p1 new", "p0 old"}) objects.push_back(&Make(name));
  const auto add = [&](int i, int priority) {
    ItemObject* o = ItemObject::Create(*objects[static_cast<std::size_t>(i)]);
    o->SetPriority(priority);
    pool->Register(o, false);
  };
  add(0, 1);
  add(3, 0);
  // Separates the old pair from the new one; without it all four would have the same age.
  Step();
  add(1, 0);
  add(2, 1);
  pool->Release(3);
  EXPECT_THAT(Take(), ElementsAre("p0 old Release", "p0 new Release", "p1 old Release"));
  EXPECT_EQ(pool->Count(), 1);

  // Objects that refuse release, and spawned ones, survive even ReleaseAllUnused.
  ItemObject* keep = ItemObject::Create(Make("keep"));
  keep->SetCanRelease(false);
  pool->Register(keep, false);
  pool->Register(ItemObject::Create(Make("busy")), true);
  Take();
  pool->ReleaseAllUnused();
  EXPECT_THAT(Take(), ElementsAre("p1 new Release"));
  EXPECT_EQ(pool->Count(), 2);
  // One object refuses through its own flag and the other is in use, so neither counts as
  // releasable.
  EXPECT_EQ(pool->CanReleaseCount(), 0);
}

TEST_F(ObjectPoolComponentTest, UnusedObjectsExpireAtTheNextAutomaticRelease) {
  // Release runs every 1 s and objects expire after 0.5 s unused; a capacity of 100 keeps trimming
  // out of it.
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items", 1.0f, 100, 0.5f);
  engine::GameObject& a = Make("a");
  pool->Register(ItemObject::Create(a), true);
  Step(30);
  pool->Unspawn(&a);
  Take();
  Step(29);  // the release at 1 s comes before a has been unused for 0.5 s
  EXPECT_TRUE(Take().empty());
  // The first 30 + 29 = 59 frames end just short of 1 s. These bring the total to 119, almost 2 s,
  // so the automatic release has run by then.
  Step(60);
  EXPECT_THAT(Take(), ElementsAre("a Release"));
  EXPECT_EQ(pool->Count(), 0);
}

// Destroying a pool also releases objects still in use, and as a plain release, not a shutdown.
// The order among them is left open.
TEST_F(ObjectPoolComponentTest, DestroyByNameReleasesEverythingAndTheHandleReadsDead) {
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items");
  const LifeRef life = pool->Life();
  pool->Register(ItemObject::Create(Make("a")), true);
  pool->Register(ItemObject::Create(Make("b")), false);
  Take();
  EXPECT_FALSE(pools->DestroyObjectPool<OtherObject>("Items"));
  EXPECT_TRUE(pools->DestroyObjectPool<ItemObject>("Items"));
  EXPECT_THAT(Take(), UnorderedElementsAre("a Release", "b Release"));
  EXPECT_FALSE(life.Alive());
  EXPECT_FALSE(pools->HasObjectPool<ItemObject>("Items"));
  EXPECT_EQ(eng->GetScene().Find("a"), nullptr);
  // The name is free again.
  EXPECT_NE(pools->CreateSingleSpawnObjectPool<ItemObject>("Items"), nullptr);
}

TEST_F(ObjectPoolComponentTest, ATargetDestroyedElsewhereIsDroppedWithAWarning) {
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items");
  engine::GameObject& a = Make("a");
  pool->Register(ItemObject::Create(a), false);
  // The pool is not told about this. It finds out when Spawn comes upon the dead target, drops the
  // object and returns null.
  engine::Object::DestroyImmediate(&a);
  Take();
  EXPECT_EQ(pool->Spawn(), nullptr);
  EXPECT_THAT(Take(), ElementsAre("a Release"));
  EXPECT_EQ(pool->Count(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "whose target was destroyed elsewhere"));
}

TEST_F(ObjectPoolComponentTest, TeardownReleasesEveryObjectAsShutdownAndRefusesNewPools) {
  auto* pool = pools->CreateSingleSpawnObjectPool<ItemObject>("Items");
  engine::GameObject& a = Make("a");
  pool->Register(ItemObject::Create(a), true);
  pool->Register(ItemObject::Create(Make("b")), false);
  Take();
  // From here on only messages of the teardown count, and there must be no warning or error among
  // them.
  log.Clear();
  eng->Quit();
  EXPECT_THAT(Take(), UnorderedElementsAre("a Release shutdown", "b Release shutdown"));
  EXPECT_EQ(pools->Count(), 0);
  EXPECT_THROW(pools->CreateSingleSpawnObjectPool<ItemObject>("Late"), InvalidOperationError);
  eng.reset();
  // Quit has released everything already, so destroying the engine must not release any object a
  // second time.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace ruvo::framework
