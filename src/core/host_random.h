#pragma once
// The host's random numbers. By default every thread's generator is seeded from the device;
// once SeedHostRandom is called, each thread's generator is reseeded from the given seed (at
// its next use), and so is the math.random of every script environment created afterwards, so
// a fixed-step run with a seed plays the same game every time.
#include <cstdint>
#include <optional>
#include <random>

namespace Ruvo {

/// Seeds the host's random numbers from `seed` from now on; nothing goes back to seeding
/// from the device.
void SeedHostRandom(std::optional<std::uint64_t> seed);
/// The seed given to SeedHostRandom; nothing while the device seeds.
std::optional<std::uint64_t> HostRandomSeed();
/// This thread's generator of the host's random numbers.
std::mt19937& HostRandom();

}  // namespace Ruvo
