#include "core/host_random.h"

#include <atomic>
#include <mutex>

namespace Ruvo {
namespace {

std::mutex seedMutex;
std::optional<std::uint64_t> seed;
// Bumped by every SeedHostRandom, so each thread notices and reseeds its own generator.
std::atomic<std::uint64_t> seedGeneration{0};

}  // namespace

void SeedHostRandom(std::optional<std::uint64_t> value) {
  std::lock_guard lock(seedMutex);
  seed = value;
  seedGeneration.fetch_add(1, std::memory_order_release);
}

std::optional<std::uint64_t> HostRandomSeed() {
  std::lock_guard lock(seedMutex);
  return seed;
}

std::mt19937& HostRandom() {
  // One generator per thread, so that a helper called off the main thread races nothing.
  struct State {
    std::mt19937 generator{std::random_device{}()};
    std::uint64_t generation = 0;
  };
  thread_local State state;
  const std::uint64_t generation = seedGeneration.load(std::memory_order_acquire);
  if (generation != state.generation) {
    state.generation = generation;
    if (const auto value = HostRandomSeed()) {
      std::seed_seq sequence{static_cast<std::uint32_t>(*value),
                             static_cast<std::uint32_t>(*value >> 32)};
      state.generator.seed(sequence);
    } else {
      state.generator.seed(std::random_device{}());
    }
  }
  return state.generator;
}

}  // namespace Ruvo
