// The entity service under a battle's load, each figure beside a baseline measured in the same
// run. One fighter prefab (navigation agent, animator, a child) is
//   - instantiated N times straight from the parsed prefab (the baseline: no service);
//   - shown N times through Entity3D wrappers (fresh instances), hidden, and shown again
//     (every instance from the group's pool; the best of 5 rounds), each show timed from the
//     wrappers' construction to the end of the frame that delivers them, each hide from Destroy
//     to the end of its frame;
//   - shown again from the pool straight through the service (same logic type, no wrapper, no
//     user data), to tell the service's part of a pooled show from the wrapper's;
//   - shown and ticked for F frames walking toward a far point with "Run" playing.
//
//   ruvo_entity_bench [--quick]      --quick: N = 1 000 and F = 60 instead of 10 000 and 600
//
// Targets: a pooled re-show at least 5 times cheaper than a fresh instantiation; a frame of N
// walking entities well inside 16.7 ms on one core. Exit status 1 when a show did not land.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/host_scene.h"
#include "battle/entity_3d.h"
#include "core/asset_utility.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "entity/c_entity_logic.h"
#include "framework/entity/entity_component.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"
#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"
#include "game/game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ruvo::CombatLogic::Entity3D;

constexpr const char* kPrefab = R"({"name": "Fighter",
  "components": [{"type": "NavMeshAgent", "speed": 3, "angularSpeed": 720},
                 {"type": "Animator", "states": "Idle 1 loop; Run 0.6 loop; Attack 0.8"}],
  "children": [{"name": "Body", "transform": {"position": [0, 1, 0]}}]})";

constexpr int kRounds = 5;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Host {
  fs::path root;
  std::unique_ptr<ruvo::engine::Engine> engine;

  explicit Host(int capacity) {
    root = fs::temp_directory_path() / ("ruvo_entity_bench_" + std::to_string(::getpid()));
    const fs::path prefab = root / "packaged/Assets/BundleResources/Prefabs/Fighter.prefab";
    fs::create_directories(prefab.parent_path());
    std::ofstream(prefab) << kPrefab;
    engine = std::make_unique<ruvo::engine::Engine>();
    ruvo::app::BuildHostScene(*engine,
                              {(root / "packaged").string(), (root / "persistent").string(), true});
    Step();
    ruvo::framework::ServiceList::Get<ruvo::framework::MainThreadQueueComponent>()
        ->SetFixedStepDelivery(true);
    Ruvo::Game::Entity()->AddEntityGroup("Bench", 3600.0f, capacity, 3600.0f, 0);
  }
  ~Host() {
    engine.reset();
    Ruvo::Game::ResetRegistry();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Step() { engine->Step(engine->GetTime().FixedDeltaTime()); }
};

std::vector<std::unique_ptr<Entity3D>> ShowAll(int n) {
  std::vector<std::unique_ptr<Entity3D>> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    auto* cfg = ruvo::framework::ReferencePool::Acquire<Ruvo::CEntity::Config>();
    cfg->Asset = "Fighter";
    cfg->Group = "Bench";
    cfg->Pos = {static_cast<float>(i % 100), 0, static_cast<float>(i / 100)};
    out.push_back(std::make_unique<Entity3D>(cfg));
  }
  return out;
}

bool AllLoaded(const std::vector<std::unique_ptr<Entity3D>>& entities) {
  for (const auto& e : entities) {
    if (!e->IsLoaded()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int n = quick ? 1000 : 10000;
  const int frames = quick ? 60 : 600;
  ruvo::framework::Log::SetMinimumLevel(ruvo::framework::LogLevel::Warning);
  Host host(n);

  // Baseline: the parsed prefab instantiated n times into the same scene, then destroyed.
  double baseMs = 0;
  double activateMs = 1e300;
  {
    const auto prefab = ruvo::engine::Prefab::Parse(kPrefab);
    std::vector<ruvo::engine::GameObject*> objects;
    objects.reserve(n);
    auto& scene = host.engine->GetScene();
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) objects.push_back(&prefab.Instantiate(scene));
    baseMs = msSince(t0);
    // The floor of any re-show from a pool: the engine reactivating an inactive instance (its
    // components' OnEnable), nothing of the service. Best of a few rounds.
    for (int round = 0; round < kRounds; ++round) {
      for (auto* go : objects) go->SetActive(false);
      const auto a0 = Clock::now();
      for (auto* go : objects) go->SetActive(true);
      activateMs = std::min(activateMs, msSince(a0));
    }
    for (auto* go : objects) ruvo::engine::Object::DestroyImmediate(go);
  }

  // First show: every instance new. Construction, then the frame that delivers the shows.
  auto t0 = Clock::now();
  auto entities = ShowAll(n);
  host.Step();
  const double freshMs = msSince(t0);
  if (!AllLoaded(entities)) {
    std::fprintf(stderr, "the first shows did not land\n");
    return 1;
  }
  host.Step();  // a frame of n shown entities, not timed: warms the update lists

  // Hide and re-show, every instance from the pool; the best of a few rounds.
  double hideMs = 1e300, pooledMs = 1e300, requestMs = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    t0 = Clock::now();
    for (auto& e : entities) e->Destroy();
    host.Step();
    hideMs = std::min(hideMs, msSince(t0));
    entities.clear();

    t0 = Clock::now();
    entities = ShowAll(n);
    requestMs = std::min(requestMs, msSince(t0));
    host.Step();
    pooledMs = std::min(pooledMs, msSince(t0));
    if (!AllLoaded(entities)) {
      std::fprintf(stderr, "the pooled shows did not land\n");
      return 1;
    }
  }

  // A frame of n shown fighters standing still: what the delivering frame costs besides the
  // deliveries.
  t0 = Clock::now();
  host.Step();
  const double standingMs = msSince(t0);

  for (auto& e : entities) e->Destroy();
  host.Step();
  entities.clear();

  // The service alone: the same pooled instances shown and hidden by id, without wrappers.
  double servicePooledMs = 1e300;
  {
    auto* service = Ruvo::Game::Entity();
    const std::string path = Ruvo::AssetUtility::GetPrefabPath("Fighter");
    for (int round = 0; round < kRounds; ++round) {
      t0 = Clock::now();
      for (int id = 1; id <= n; ++id) {
        service->ShowEntity<Ruvo::CEntityLogic>(id, path, "Bench");
      }
      host.Step();
      servicePooledMs = std::min(servicePooledMs, msSince(t0));
      if (service->EntityCount() != n) {
        std::fprintf(stderr, "the service's pooled shows did not land\n");
        return 1;
      }
      for (int id = 1; id <= n; ++id) service->HideEntity(id);
      host.Step();
    }
  }

  entities = ShowAll(n);  // the fighters back, for the ticking
  host.Step();

  // Ticking: every fighter walks toward a far point, running.
  for (auto& e : entities) {
    e->SetNavActive(true);
    e->MoveDestPos({1000.0f, 0, 1000.0f});
    e->PlayAnim("Run");
  }
  host.Step();
  double worstMs = 0;
  t0 = Clock::now();
  for (int f = 0; f < frames; ++f) {
    const auto f0 = Clock::now();
    host.Step();
    const double ms = msSince(f0);
    if (ms > worstMs) worstMs = ms;
  }
  const double tickMs = msSince(t0) / frames;
  const auto walked = entities.front()->GetPosition(true);

  // An empty host frame, for what the frame costs without the fighters.
  for (auto& e : entities) e->Destroy();
  host.Step();
  entities.clear();
  t0 = Clock::now();
  for (int f = 0; f < frames; ++f) host.Step();
  const double emptyMs = msSince(t0) / frames;

  const double perUs = 1000.0 / n;
  std::printf("entity service, %d entities of one prefab (navigation agent, animator, 1 child)\n",
              n);
  std::printf("  %-44s %9.3f us/entity\n", "instantiate without the service (baseline)",
              baseMs * perUs);
  std::printf("  %-44s %9.3f us/entity  (%.2fx the baseline)\n", "show, fresh instance",
              freshMs * perUs, freshMs / baseMs);
  std::printf("  %-44s %9.3f us/entity\n", "hide into the pool", hideMs * perUs);
  std::printf("  %-44s %9.3f us/entity  (baseline / pooled = %.2f; target >= 5)\n",
              "show, pooled instance", pooledMs * perUs, baseMs / pooledMs);
  std::printf("  %-44s %9.3f us/entity  (baseline / activation = %.2f: the most any pooled "
              "show can reach)\n",
              "activate an inactive instance alone (engine)", activateMs * perUs,
              baseMs / activateMs);
  std::printf("  %-44s %9.3f us/entity  (wrapper, record, service request)\n",
              "  of which the request", requestMs * perUs);
  std::printf("  %-44s %9.3f us/entity  (delivery, activation, placement, first update)\n",
              "  of which the delivering frame", (pooledMs - requestMs) * perUs);
  std::printf("  %-44s %9.3f us/entity  (a frame of the shown fighters standing)\n",
              "  of which the frame's update", standingMs * perUs);
  std::printf("  %-44s %9.3f us/entity  (by id, no wrapper; the rest is the wrapper's)\n",
              "  of which the service alone", servicePooledMs * perUs);
  std::printf("  %-44s %9.2f\n", "fresh show / pooled show", freshMs / pooledMs);
  std::printf("  %-44s %9.3f ms/frame (worst %.3f), %.1f ns/entity; empty frame %.3f ms\n",
              "tick, walking and running", tickMs, worstMs, (tickMs - emptyMs) * 1e6 / n, emptyMs);
  std::printf("  %-44s %.2f of 16.7 ms; first fighter walked to (%.1f, %.1f)\n",
              "frame budget used", tickMs / 16.7, walked.x, walked.z);
  return 0;
}
