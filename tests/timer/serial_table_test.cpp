#include "timer/serial_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <unordered_map>
#include <vector>

namespace Ruvo::detail {
namespace {

// How room is made before each insert: for any key, or for the key about to be inserted.
enum class Reserve { kOne, kForKey };

// Replays a sequence of inserts and erases against std::unordered_map and checks every key.
class SerialTableModel {
 public:
  explicit SerialTableModel(Reserve reserve) : mode(reserve) {}
  void insert(int32_t key, uint32_t value) {
    if (mode == Reserve::kOne) {
      table.reserveOne();
    } else {
      table.reserveFor(key);
    }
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
  Reserve mode;
  SerialTable table;
  std::unordered_map<int32_t, uint32_t> model;
};

class SerialTableTest : public ::testing::TestWithParam<Reserve> {};

TEST_P(SerialTableTest, SequentialSerialsWithRandomErasesMatchAMap) {
  SerialTableModel m(GetParam());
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

TEST_P(SerialTableTest, DenseSerialsErasedInRandomOrderAmongFarOnes) {
  // A dense run of serials (every one at its home bucket) mixed with serials whole table sizes
  // further on, which compete for the same buckets; erased in random order.
  SerialTableModel m(GetParam());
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

TEST_P(SerialTableTest, KeysATableSizeApartAndNearTheTopStayReachable) {
  SerialTableModel m(GetParam());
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

TEST_P(SerialTableTest, AnOldSerialAmongManyNewOnesStaysReachable) {
  // One long-lived serial while short-lived ones pass by the hundred thousand: the old one has
  // to leave the ring, which must not grow with its age.
  SerialTableModel m(GetParam());
  m.insert(1, 11);
  int32_t next = 2;
  for (int round = 0; round < 400; ++round) {
    for (int i = 0; i < 250; ++i) m.insert(next + i, static_cast<uint32_t>(next + i));
    for (int i = 0; i < 250; ++i) m.erase(next + i);
    next += 250;
  }
  m.verify(1, 1);
  m.verify(next - 300, next + 10);
  EXPECT_LE(m.table.capacity(), 1024u);
  EXPECT_EQ(m.table.find(1), 11u);
}

INSTANTIATE_TEST_SUITE_P(Reserve, SerialTableTest,
                         ::testing::Values(Reserve::kOne, Reserve::kForKey),
                         [](const ::testing::TestParamInfo<Reserve>& info) {
                           return info.param == Reserve::kOne ? "One" : "ForKey";
                         });

TEST(SerialTableReserveTest, SerialsInSequenceFillTheRingBeforeItDoubles) {
  // Reserving for the very key keeps a run of serials in a ring just wide enough for it;
  // reserving for any key keeps the ring at most half full.
  SerialTable byKey, any;
  for (int32_t k = 1; k <= 4096; ++k) {
    byKey.reserveFor(k);
    byKey.insert(k, static_cast<uint32_t>(k) * 2u);
    any.reserveOne();
    any.insert(k, static_cast<uint32_t>(k) * 2u);
  }
  EXPECT_EQ(byKey.capacity(), 4096u);
  EXPECT_EQ(any.capacity(), 8192u);
  // One more serial finds its bucket taken in a full ring: the ring doubles, nothing moves
  // aside, and every serial is still found.
  byKey.reserveFor(4097);
  byKey.insert(4097, 8194u);
  EXPECT_EQ(byKey.capacity(), 8192u);
  for (int32_t k = 1; k <= 4097; ++k) ASSERT_EQ(byKey.find(k), static_cast<uint32_t>(k) * 2u) << k;
  EXPECT_EQ(byKey.size(), 4097u);
}

TEST(SerialTableReserveTest, ASparseRingMovesTheOldHolderAsideInsteadOfGrowing) {
  // Few live serials far apart: the ring stays small and the older serial moves aside.
  SerialTable t;
  for (int32_t k = 1; k <= 4; ++k) {
    t.reserveFor(k);
    t.insert(k, static_cast<uint32_t>(k));
  }
  const std::size_t before = t.capacity();
  const auto farKey = static_cast<int32_t>(before) + 2;  // same bucket as serial 2
  t.reserveFor(farKey);
  t.insert(farKey, 99u);
  EXPECT_EQ(t.capacity(), before);
  EXPECT_EQ(t.find(2), 2u);
  EXPECT_EQ(t.find(farKey), 99u);
  EXPECT_TRUE(t.erase(2));
  EXPECT_EQ(t.find(2), SerialTable::kNone);
  EXPECT_EQ(t.find(farKey), 99u);
  EXPECT_EQ(t.size(), 4u);
}

}  // namespace
}  // namespace Ruvo::detail
