#pragma once
// The service that runs name lookups: the resolver's calls block, so they run on a small fixed
// pool of threads with a bounded queue. A burst of lookups therefore neither starts a thread
// per call nor queues without limit (a lookup past the bound is refused), and none outlives
// the host: destroying the service drops the lookups not yet started and joins the threads, so
// no lookup is left to log once the process winds down. A lookup reports back through the
// main-thread queue; the frame loop never waits for it (network work takes the time it takes).
#include <cstddef>
#include <utility>

#include "framework/service/service_component.h"
#include "framework/thread/worker_pool.h"

namespace ruvo::framework {

class NameLookupComponent : public ServiceComponent {
 public:
  /// Threads that resolve names at the same time.
  static constexpr std::size_t kThreads = 2;
  /// Lookups that may wait for a thread.
  static constexpr std::size_t kMaxQueued = 32;

  NameLookupComponent() = default;

  /// The pool lookups run on; it refuses jobs once the service is destroyed.
  WorkerPool& Pool() { return pool_; }

 protected:
  /// Drops the lookups not started and joins the threads.
  void OnServiceDestroy() override { pool_.Stop(); }

 private:
  WorkerPool pool_{kThreads, kMaxQueued};
};

}  // namespace ruvo::framework
