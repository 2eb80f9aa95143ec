#include "timer/serial_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <unordered_map>
#include <vector>

namespace Ruvo::detail {
namespace {

// Replays a sequence of inserts and erases against std::unordered_map and checks every key.
class SerialTableModel {
 public:
  void insert(int32_t key, uint32_t value) {
    table.reserveOne();
    table.insert(key, value);
    model[key] = value;
  }
  void erase(int32_t key) { EXPECT_EQ(table.erase(key), model.erase(key) == 1) << key; }
  void verify(int32_t lo, int32_t hi) const {
    ASSERT_EQ(table.size(), model.size());
    for (int32_t k = lo; k <= hi; ++k) {
      const auto it = model.find(k);
      ASSERT_EQ(table.find(k), it == model.end() ? SerialTable::kNone : it->second) << k;
    }
  }
  SerialTable table;
  std::unordered_map<int32_t, uint32_t> model;
};

TEST(SerialTableTest, SequentialSerialsWithRandomErasesMatchAMap) {
  SerialTableModel m;
  std::mt19937 rng(7);
  int32_t next = 1;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 500; ++i, ++next) m.insert(next, static_cast<uint32_t>(next) * 3u);
    for (int i = 0; i < 400; ++i) m.erase(std::uniform_int_distribution<int32_t>(1, next)(rng));
  }
  m.verify(-3, next + 10);
  // Erasing what is left empties the table and every key is gone.
  for (int32_t k = 1; k < next; ++k) m.erase(k);
  m.verify(-3, next + 10);
  EXPECT_EQ(m.table.size(), 0u);
}

TEST(SerialTableTest, DenseSerialsErasedInRandomOrderAmongFarOnes) {
  // A dense run of serials (every one at its home bucket) mixed with serials whole table sizes
  // further on, which compete for the same buckets; erased in random order.
  SerialTableModel m;
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= 20000; ++k) keys.push_back(k);
  for (int32_t k = 1; k <= 2000; ++k) keys.push_back(k * 7 + (1 << 16));
  for (int32_t k : keys) m.insert(k, static_cast<uint32_t>(k) ^ 0x5555u);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    m.erase(keys[i]);
    if (i % 4000 == 0) m.verify(-3, (1 << 16) + 14010);
  }
  m.verify(-3, (1 << 16) + 14010);
  EXPECT_EQ(m.table.size(), 0u);
}

TEST(SerialTableTest, KeysATableSizeApartAndNearTheTopStayReachable) {
  SerialTableModel m;
  // Keys congruent modulo every power of two up to 2^16, plus serials near INT_MAX: they share
  // home buckets or probe runs that wrap round the end of the table.
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= 64; ++k) keys.push_back(k * 65536 + 5);
  for (int32_t k = 0; k < 64; ++k) keys.push_back(INT_MAX - k);
  for (int32_t k : keys) m.insert(k, static_cast<uint32_t>(k & 0xffff));
  for (std::size_t i = 0; i < keys.size(); i += 3) m.erase(keys[i]);
  ASSERT_EQ(m.table.size(), m.model.size());
  for (int32_t k : keys) {
    const auto it = m.model.find(k);
    EXPECT_EQ(m.table.find(k), it == m.model.end() ? SerialTable::kNone : it->second) << k;
  }
  EXPECT_FALSE(m.table.erase(12345));
  m.table.clear();
  EXPECT_EQ(m.table.find(keys[1]), SerialTable::kNone);
  EXPECT_EQ(m.table.size(), 0u);
}

}  // namespace
}  // namespace Ruvo::detail
