#include "framework/thread/main_thread_queue_component.h"

#include "engine/engine.h"

namespace ruvo::framework {

MainThreadQueueComponent::MainThreadQueueComponent()
    : queue_(std::make_shared<MainThreadQueue>()) {}

MainThreadQueueComponent::~MainThreadQueueComponent() { queue_->Shutdown(); }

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
  queue_->SetFrameClock(nullptr);
}

}  // namespace ruvo::framework
