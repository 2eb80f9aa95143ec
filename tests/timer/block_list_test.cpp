#include "timer/block_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace Ruvo::detail {
namespace {

std::vector<uint32_t> contents(const BlockList& list) {
  std::vector<uint32_t> out;
  list.forEachRun([&](const uint32_t* entries, std::size_t count) {
    out.insert(out.end(), entries, entries + count);
  });
  return out;
}

void append(BlockPool& pool, BlockList& list, std::vector<uint32_t>& model, uint32_t& next,
            std::size_t count) {
  for (std::size_t k = 0; k < count; ++k, ++next) {
    list.reserveOne(pool);
    list.push(next);
    model.push_back(next);
  }
}

TEST(BlockListTest, FilteringAroundBlockEdgesKeepsOrderAndTheListGrowsOnCorrectly) {
  // Lists ending just before, at and after block edges, filtered in several patterns, then
  // grown again: the kept entries stay in order and new ones follow them, not overwrite them.
  const std::size_t block = ListBlock::kEntries;
  const std::size_t sizes[] = {0, 1, block - 1, block, block + 1, 2 * block, 2 * block + 1};
  struct Pattern {
    const char* name;
    std::function<bool(uint32_t index)> keep;
  };
  const Pattern patterns[] = {
      {"all", [](uint32_t) { return true; }},
      {"none", [](uint32_t) { return false; }},
      {"first", [](uint32_t i) { return i == 0; }},
      {"every other", [](uint32_t i) { return i % 2 == 1; }},
      {"one block's worth", [block](uint32_t i) { return i >= 3 && i < 3 + block; }},
  };
  for (const std::size_t size : sizes) {
    for (const Pattern& p : patterns) {
      BlockPool pool;
      BlockList list;
      std::vector<uint32_t> model;
      uint32_t next = 0;
      append(pool, list, model, next, size);
      list.keepIf(pool, p.keep);
      std::erase_if(model, [&](uint32_t v) { return !p.keep(v); });
      EXPECT_EQ(list.size(), model.size()) << size << " " << p.name;
      EXPECT_EQ(contents(list), model) << size << " " << p.name;
      append(pool, list, model, next, block + 2);
      EXPECT_EQ(contents(list), model) << size << " " << p.name << ", grown again";
    }
  }
}

TEST(BlockListTest, ListsSharingAPoolMatchVectorsThroughPushesFiltersAndClears) {
  // Three lists draw on one pool and take the blocks the others give back. Each is compared
  // with a vector after every step: a block given back while still linked, or linked into two
  // lists, shows up as entries lost or overwritten; one never given back, as a pool that
  // allocates more blocks than were ever needed at once.
  BlockPool pool;
  std::size_t mostNeeded = 0;
  BlockList lists[3];
  std::vector<uint32_t> models[3];
  std::mt19937 rng(11);
  uint32_t next = 1;
  for (int step = 0; step < 600; ++step) {
    BlockList& list = lists[step % 3];
    std::vector<uint32_t>& model = models[step % 3];
    const unsigned op = rng() % 10;
    if (op < 6) {
      append(pool, list, model, next, rng() % 700);
    } else if (op < 9) {
      const uint32_t every = 1 + rng() % 5, at = rng() % every;
      auto keep = [every, at](uint32_t v) { return v % every == at; };
      list.keepIf(pool, keep);
      std::erase_if(model, [&](uint32_t v) { return !keep(v); });
    } else {
      list.clear(pool);
      model.clear();
    }
    std::size_t needed = 0;
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(lists[k].size(), models[k].size()) << "step " << step << ", list " << k;
      ASSERT_EQ(contents(lists[k]), models[k]) << "step " << step << ", list " << k;
      needed += (models[k].size() + ListBlock::kEntries - 1) / ListBlock::kEntries;
    }
    mostNeeded = std::max(mostNeeded, needed);
    ASSERT_LE(pool.made(), mostNeeded) << "step " << step;
  }
}

}  // namespace
}  // namespace Ruvo::detail
