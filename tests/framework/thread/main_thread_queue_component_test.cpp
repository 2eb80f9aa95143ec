#include "framework/thread/main_thread_queue_component.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {
namespace {

// A framework service that records, at its update, how many callbacks had run.
struct Watcher : ServiceComponent {
  const std::vector<int>* ran = nullptr;
  std::vector<std::size_t> seenAtUpdate;
  void Update() override { seenAtUpdate.push_back(ran->size()); }
};

TEST(MainThreadQueueComponentTest, FrameRunsWorkerCallbacksBeforeFrameworkServicesUpdate) {
  std::vector<int> ran;
  std::shared_ptr<MainThreadQueue> queue;
  {
    engine::Engine eng;
    auto& go = eng.GetScene().CreateGameObject("Framework");
    auto* watcher = go.AddComponent<Watcher>();  // created first, updates first in its phase
    watcher->ran = &ran;
    auto* service = go.AddComponent<MainThreadQueueComponent>();
    EXPECT_EQ(ServiceList::Get<MainThreadQueueComponent>(), service);
    queue = service->Queue();

    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
      workers.emplace_back([queue, t, &ran] {
        for (int i = 0; i < 50; ++i) queue->Post([t, &ran] { ran.push_back(t); });
      });
    }
    for (auto& w : workers) w.join();
    EXPECT_TRUE(ran.empty());  // nothing runs on the worker threads
    eng.Step(1.0f / 60.0f);
    EXPECT_EQ(ran.size(), 150u);
    ASSERT_EQ(watcher->seenAtUpdate.size(), 1u);
    EXPECT_EQ(watcher->seenAtUpdate[0], 150u);

    service->Post([&ran] { ran.push_back(-1); });
  }
  // The engine is gone: the pending callback was dropped and the queue refuses new work.
  EXPECT_EQ(ran.size(), 150u);
  EXPECT_TRUE(queue->IsShutDown());
  EXPECT_FALSE(queue->Post([] {}));
}

}  // namespace
}  // namespace ruvo::framework
