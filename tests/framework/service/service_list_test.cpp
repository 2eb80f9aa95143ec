/*
 * Checks which services ServiceList holds over their life: they enter it when they wake, are found
 * by their own type or a base type, and leave it when they or their engine are destroyed. The list
 * is reached through static calls and not through an engine, so services left over from one engine
 * would show up in the next. The small component types below record what they see during the wake
 * and destroy callbacks, and the tests read those records afterwards.
 */
#include "framework/service/service_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/base_component.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {
namespace {

// Notes during its own wake callback whether the list already holds it, so that a test can check
// that a service is registered before OnServiceAwake runs.
struct SoundService : ServiceComponent {
  int awakeCalls = 0;
  void OnServiceAwake() override {
    ++awakeCalls;
    listedAtAwake = ServiceList::Contains(this);
  }
  bool listedAtAwake = false;
};
struct LoudSoundService : SoundService {};
struct HostTimer : ServiceComponent {
  engine::FramePhase UpdatePhase() const override { return engine::FramePhase::HostComponents; }
};
struct NotAService : engine::Component {};

TEST(ServiceListTest, ServicesAreFoundByTheirTypeOrABaseType) {
  engine::Engine eng;
  auto& go = eng.GetScene().CreateGameObject("Framework");
  auto* base = go.AddComponent<BaseComponent>();
  auto* loud = go.AddComponent<LoudSoundService>();
  go.AddComponent<NotAService>();

  // Three components were added but NotAService does not derive from ServiceComponent, so only two
  // count.
  EXPECT_EQ(ServiceList::Count(), 2u);
  EXPECT_EQ(ServiceList::Get<BaseComponent>(), base);
  EXPECT_EQ(ServiceList::Get<SoundService>(), loud);  // through its base type
  EXPECT_EQ(ServiceList::Get<LoudSoundService>(), loud);
  EXPECT_EQ(ServiceList::Get<ServiceComponent>(), base);  // first registered
  EXPECT_EQ(ServiceList::Get<HostTimer>(), nullptr);
  EXPECT_TRUE(loud->listedAtAwake);
  EXPECT_EQ(loud->awakeCalls, 1);
}

TEST(ServiceListTest, ServicesUpdateWithTheFrameworkUnlessTheySayOtherwise) {
  engine::Engine eng;
  auto& go = eng.GetScene().CreateGameObject("Framework");
  EXPECT_EQ(go.AddComponent<SoundService>()->UpdatePhase(), engine::FramePhase::FrameworkServices);
  EXPECT_EQ(go.AddComponent<HostTimer>()->UpdatePhase(), engine::FramePhase::HostComponents);
}

TEST(ServiceListTest, DestroyedServicesAndScenesLeaveTheList) {
  {
    engine::Engine eng;
    auto& go = eng.GetScene().CreateGameObject("Framework");
    auto* sound = go.AddComponent<SoundService>();
    auto* timer = go.AddComponent<HostTimer>();
    // The service leaves the list at once, with no frame stepped in between. The pointer sound
    // must not be used after this line.
    engine::Object::DestroyImmediate(sound);
    EXPECT_EQ(ServiceList::Get<SoundService>(), nullptr);
    EXPECT_EQ(ServiceList::Get<HostTimer>(), timer);

    // A service on an inactive object is created (and listed) when the object activates.
    auto& later = eng.GetScene().CreateGameObject("Later");
    later.SetActive(false);
    auto* pending = later.AddComponent<SoundService>();
    // The first SoundService is already destroyed and this one has not woken yet, so a lookup by
    // type has nothing to find.
    EXPECT_EQ(ServiceList::Get<SoundService>(), nullptr);
    later.SetActive(true);
    EXPECT_EQ(ServiceList::Get<SoundService>(), pending);
  }
  EXPECT_EQ(ServiceList::Count(), 0u);

  // The next engine starts from an empty list and finds only its own services.
  engine::Engine next;
  auto* fresh = next.GetScene().CreateGameObject("Framework").AddComponent<SoundService>();
  EXPECT_EQ(ServiceList::Count(), 1u);
  EXPECT_EQ(ServiceList::Get<SoundService>(), fresh);
}

TEST(ServiceListTest, ServiceThatNeverWokeIsNotListedAfterItsObjectGoes) {
  engine::Engine eng;
  auto& go = eng.GetScene().CreateGameObject("Sleeping");
  // The object is made inactive before the service is added; the other way round the service would
  // wake and be listed.
  go.SetActive(false);
  go.AddComponent<SoundService>();
  engine::Object::DestroyImmediate(&go);
  EXPECT_EQ(ServiceList::Count(), 0u);
}

TEST(ServiceListTest, ServiceLifeEndsWhenTheServiceIsDestroyedNotWhenItIsFreed) {
  // Teardown destroys an object's later components first, so the earlier one runs its
  // OnDestroy after the service's while the object that holds both is not freed yet.
  struct Seen {
    // Both values start as the opposite of what is expected at the end, so the test also fails if
    // the watcher's OnDestroy never runs.
    bool serviceAlive = true;
    bool objectAlive = false;
  } seen;
  // Writes what it sees into a Seen that lives outside the engine, because the watcher itself is
  // gone by the time the test checks the result.
  struct Watcher : engine::Component {
    explicit Watcher(Seen& s) : seen(s) {}
    Seen& seen;
    LifeRef serviceLife;
    LifeRef objectLife;
    void OnDestroy() override {
      seen.serviceAlive = serviceLife.Alive();
      seen.objectAlive = objectLife.Alive();
    }
  };
  {
    engine::Engine eng;
    auto& go = eng.GetScene().CreateGameObject("Framework");
    // The watcher has to be added before the service: later components are destroyed first, so its
    // OnDestroy then runs after the service has ended.
    auto* watcher = go.AddComponent<Watcher>(seen);
    auto* sound = go.AddComponent<SoundService>();
    // Two references to the same service: ServiceLife ends when the service is destroyed, while
    // Life lasts until its memory is freed. Between those two moments they disagree, and that is
    // when the watcher reads them.
    watcher->serviceLife = sound->ServiceLife();
    watcher->objectLife = sound->Life();
    EXPECT_TRUE(watcher->serviceLife.Alive());
  }
  EXPECT_FALSE(seen.serviceAlive);
  EXPECT_TRUE(seen.objectAlive);
}

}  // namespace
}  // namespace ruvo::framework
