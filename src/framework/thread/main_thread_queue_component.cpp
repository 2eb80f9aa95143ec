/*
 * Ties one queue to the engine's frame loop and clock while the service is awake, and shuts it
 * down at teardown.
 */
#include "framework/thread/main_thread_queue_component.h"

#include "common/errors.h"
#include "engine/engine.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {

MainThreadQueueComponent::MainThreadQueueComponent()
    : queue_(std::make_shared<MainThreadQueue>()) {}

MainThreadQueueComponent::~MainThreadQueueComponent() { queue_->Shutdown(); }

const std::shared_ptr<MainThreadQueue>& MainThreadQueueComponent::Require(
    std::shared_ptr<MainThreadQueue>& cache, const char* missing) {
  // A filled cache skips the lookup, so it keeps returning the same queue even after that queue
  // has shut down.
  if (!cache) {
    if (const auto* service = ServiceList::Get<MainThreadQueueComponent>())
      cache = service->Queue();
  }
  if (!cache) throw InvalidOperationError(missing);
  return cache;
}

void MainThreadQueueComponent::OnServiceAwake() {
  queue_->SetFrameClock([&time = GetEngine().GetTime()] { return time.FrameCount(); });
  // The hook holds the queue, not this component, so it can never run on a freed service.
  hook_ = GetEngine().GetFrameLoop().AddHook(engine::FramePhase::Input,
                                             [queue = queue_] { queue->Drain(); });
}

void MainThreadQueueComponent::OnServiceDestroy() {
  if (hook_) GetEngine().GetFrameLoop().RemoveHook(hook_);
  hook_ = {};
  queue_->Shutdown();
  // The clock captured a reference to the engine's time, and workers may keep the queue longer
  // than that reference is good for.
  queue_->SetFrameClock(nullptr);
}

}  // namespace ruvo::framework
