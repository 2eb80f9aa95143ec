#include "framework/event/game_event_args.h"

#include <atomic>

namespace ruvo::framework::detail {

std::int32_t NextEventId() noexcept {
  // Starts at 1 so that 0 never names a record class.
  static std::atomic<std::int32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace ruvo::framework::detail
