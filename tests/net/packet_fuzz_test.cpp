// Runs the decoder fuzz target over fixed edge inputs and a bounded stream of pseudo-random
// ones, so that the normal test run covers what the libFuzzer build explores further.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(PacketFuzzTest, DecodersSurviveEdgeAndRandomInput) {
  const std::vector<std::vector<std::uint8_t>> edges = {
      {}, {0}, {0, 0}, {0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 2},
      {0, 0, 0, 2, 0x80, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, {'G', 'E', 'T', ' ', '/'},
      {0x7F, 0xFF, 0xFF, 0xFF, 0, 1, 2}, {0x16, 0x03, 0x01, 0x02, 0x00, 0x01}};
  for (const auto& e : edges) LLVMFuzzerTestOneInput(e.data(), e.size());
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<std::uint8_t> input;
  for (int i = 0; i < 20000; ++i) {
    input.resize(next() % 64);
    for (auto& b : input) b = static_cast<std::uint8_t>(next());
    // Small lengths make the interesting headers likely.
    if (input.size() >= 4 && (next() & 1)) {
      input[0] = input[1] = input[2] = 0;
      input[3] = static_cast<std::uint8_t>(next() % 70);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  // A broken invariant aborts inside the target, which fails this test.
}

}  // namespace
