#include "core/x_memory_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "common/errors.h"

namespace Ruvo {
namespace {

struct Cell {
  std::int16_t row;
  std::int16_t col;
  std::uint32_t kind;
};
static_assert(sizeof(Cell) == 8);

Bytes Image(const std::vector<Cell>& cells) {
  Bytes bytes(cells.size() * sizeof(Cell));
  std::memcpy(bytes.data(), cells.data(), bytes.size());
  return bytes;
}

TEST(XMemoryParser, ItemIStartsAtByteITimesTheRecordSize) {
  const std::vector<Cell> cells = {{0, 1, 10}, {2, 3, 20}, {4, 5, 30}};
  const XMemoryParser<Cell> parser(Image(cells), 3);
  EXPECT_EQ(parser.MaxCount(), 3);
  EXPECT_EQ(parser.Count(), 3u);
  EXPECT_EQ(parser.ByteLength(), 24u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(parser[i].row, cells[static_cast<std::size_t>(i)].row);
    EXPECT_EQ(parser.Get(i).col, cells[static_cast<std::size_t>(i)].col);
    EXPECT_EQ(parser.Get(i).kind, cells[static_cast<std::size_t>(i)].kind);
  }

  // Unaligned records read the same.
  const XMemoryParser<std::uint32_t> words(Bytes{0xFF, 0x01, 0x02, 0x03, 0x04}, 1);
  EXPECT_EQ(words.Count(), 1u);
  EXPECT_EQ(words.Get(0), 0x030201FFu);
}

TEST(XMemoryParser, IndexesOutsideTheBufferAreRefused) {
  // 20 bytes: two whole records and half of a third. MaxCount claims more than the buffer
  // holds; the buffer, not MaxCount, decides.
  Bytes bytes = Image({{1, 1, 1}, {2, 2, 2}});
  bytes.resize(20, 0x7F);
  const XMemoryParser<Cell> parser(std::move(bytes), 100);
  EXPECT_EQ(parser.Count(), 2u);
  EXPECT_EQ(parser.Get(1).kind, 2u);
  for (const int index : {2, 3, 99, 100, -1, INT_MIN, INT_MAX}) {
    EXPECT_THROW(parser.Get(index), ruvo::ArgumentOutOfRangeError) << index;
  }

  const XMemoryParser<Cell> empty(Bytes{}, 0);
  EXPECT_THROW(empty[0], ruvo::ArgumentOutOfRangeError);
}

TEST(XMemoryParser, SharedArraysAreKeptAliveAndFollowedAsTheyChange) {
  auto shared = std::make_shared<Bytes>(Image({{1, 2, 3}}));
  const XMemoryParser<Cell> parser(std::shared_ptr<const Bytes>(shared), 1);
  EXPECT_EQ(parser.Get(0).kind, 3u);

  // The other owner grows the array (its storage moves), then shrinks it.
  const Bytes more = Image({{4, 5, 6}});
  shared->insert(shared->end(), more.begin(), more.end());
  EXPECT_EQ(parser.Get(1).kind, 6u);
  shared->resize(4);
  EXPECT_EQ(parser.Count(), 0u);
  EXPECT_THROW(parser.Get(0), ruvo::ArgumentOutOfRangeError);

  shared.reset();  // the parser still holds the array
  EXPECT_EQ(parser.ByteLength(), 4u);

  EXPECT_THROW(XMemoryParser<Cell>(std::shared_ptr<const Bytes>(), 1), ruvo::NullReferenceError);
  EXPECT_THROW(XMemoryParser<Cell>(Bytes{}, -1), ruvo::ArgumentOutOfRangeError);
}

TEST(XMemoryParser, RawAddressesNeedTheirLength) {
  // The view ends at the region's end, even though more memory follows it.
  const std::uint16_t values[] = {10, 20, 30, 40};
  const XMemoryParser<std::uint16_t> parser(values, 3 * sizeof(std::uint16_t), 4);
  EXPECT_EQ(parser.Get(2), 30);
  EXPECT_THROW(parser.Get(3), ruvo::ArgumentOutOfRangeError);

  const XMemoryParser<std::uint16_t> none(nullptr, 0, 0);
  EXPECT_THROW(none.Get(0), ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(XMemoryParser<std::uint16_t>(nullptr, 2, 1), ruvo::NullReferenceError);
}

}  // namespace
}  // namespace Ruvo
