#pragma once
// The service that owns the main-thread queue of one engine. It drains the queue once a frame
// in a hook at the end of the Input phase, so callbacks have run before any framework service
// updates. The queue's frame clock is this engine's frame count, so tracked work is stamped with
// the frame that began it. On destruction the queue shuts down: pending callbacks are dropped
// and workers that still hold the queue are refused.
#include <functional>
#include <memory>

#include "engine/frame_loop.h"
#include "framework/service/service_component.h"
#include "framework/thread/main_thread_queue.h"

namespace ruvo::framework {

class MainThreadQueueComponent : public ServiceComponent {
 public:
  /// A service with an empty, open queue.
  MainThreadQueueComponent();
  /// Shuts the queue down.
  ~MainThreadQueueComponent() override;

  /// The queue, to hand to worker threads; it stays valid after this service is gone.
  std::shared_ptr<MainThreadQueue> Queue() const { return queue_; }
  /// Posts `callback` to run on the main thread; false after shutdown. Thread-safe.
  bool Post(std::function<void()> callback) { return queue_->Post(std::move(callback)); }
  /// The queue of the scene's queue service, looked up once into `cache`; without the service
  /// an InvalidOperationError whose message is `missing`.
  static const std::shared_ptr<MainThreadQueue>& Require(std::shared_ptr<MainThreadQueue>& cache,
                                                         const char* missing);
  /// Fixed-step delivery of tracked work (see MainThreadQueue); off by default.
  void SetFixedStepDelivery(bool on) { queue_->SetFixedStepDelivery(on); }

 protected:
  void OnServiceAwake() override;
  void OnServiceDestroy() override;

 private:
  std::shared_ptr<MainThreadQueue> queue_;
  engine::FrameLoop::HookHandle hook_;
};

}  // namespace ruvo::framework
