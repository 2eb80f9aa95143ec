#include "framework/network/network_memory_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruvo::framework {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NetworkMemoryStreamTest, ReadsStopAtTheEnd) {
  MemoryStream s(Bytes{1, 2, 3});
  std::uint8_t out[5] = {};
  EXPECT_EQ(s.Read(out, 2), 2u);
  EXPECT_EQ(s.Read(out + 2, 5), 1u);
  EXPECT_EQ(s.Read(out, 1), 0u);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{1, 2, 3}));
  s.SetPosition(10);
  EXPECT_EQ(s.Position(), 3u);
}

TEST(NetworkMemoryStreamTest, WritesOverwriteThenExtend) {
  MemoryStream s(Bytes{1, 2, 3});
  s.SetPosition(2);
  const std::uint8_t in[] = {7, 8};
  s.Write(in, 2);
  EXPECT_EQ(Bytes(s.Data(), s.Data() + s.Length()), (Bytes{1, 2, 7, 8}));
  s.SetLength(1);
  EXPECT_EQ(s.Position(), 1u);
  EXPECT_EQ(s.Take(), Bytes{1});
  EXPECT_EQ(s.Length(), 0u);
}

// A stream cut and refilled keeps its room: what lies past the cut never shows again, and
// lengthening reads zeros, not the old bytes.
TEST(NetworkMemoryStreamTest, ACutStreamReusesItsRoomWithoutShowingOldBytes) {
  MemoryStream s(Bytes{1, 2, 3, 4, 5});
  const std::uint8_t* at = s.Data();
  s.SetLength(1);
  const std::uint8_t in[] = {9};
  s.SetPosition(1);
  s.Write(in, 1);
  EXPECT_EQ(s.Data(), at);
  EXPECT_EQ(Bytes(s.Data(), s.Data() + s.Length()), (Bytes{1, 9}));
  s.SetLength(4);
  EXPECT_EQ(Bytes(s.Data(), s.Data() + s.Length()), (Bytes{1, 9, 0, 0}));
  s.SetLength(0);
  s.SetLength(7);  // past the old room as well
  EXPECT_EQ(Bytes(s.Data(), s.Data() + s.Length()), Bytes(7, 0));
  s.SetLength(2);
  EXPECT_EQ(s.Take(), (Bytes{0, 0}));
}

TEST(NetworkMemoryStreamTest, ReservedRoomTakesWritesWithoutMovingTheBytes) {
  MemoryStream s(Bytes{1, 2});
  s.SetPosition(2);
  s.Reserve(2 + 100);
  const std::uint8_t* at = s.Data();
  const Bytes more(100, 9);
  s.Write(more.data(), 60);
  s.Write(more.data(), 40);
  EXPECT_EQ(s.Data(), at);
  ASSERT_EQ(s.Length(), 102u);
  EXPECT_EQ(s.Data()[1], 2);
  EXPECT_EQ(s.Data()[101], 9);

  // Packets appended one after another, each reserving its own room: the stream moves a
  // logarithmic number of times, not once per packet.
  MemoryStream frames;
  int moves = 0;
  const std::uint8_t* last = nullptr;
  for (int i = 0; i < 4096; ++i) {
    frames.Reserve(frames.Length() + 10);
    frames.Write(more.data(), 10);
    if (frames.Data() != last) ++moves;
    last = frames.Data();
  }
  EXPECT_EQ(frames.Length(), 40960u);
  EXPECT_LE(moves, 16);
}

TEST(NetworkMemoryStreamTest, AViewReadsInPlaceAndCopiesBeforeWriting) {
  Bytes source = {4, 5, 6};
  MemoryStream view = MemoryStream::View(source.data(), source.size());
  EXPECT_EQ(view.Data(), source.data());
  std::uint8_t b = 0;
  view.Read(&b, 1);
  EXPECT_EQ(b, 4);
  view.Write(&b, 1);  // at position 1
  EXPECT_NE(view.Data(), source.data());
  EXPECT_EQ(source, (Bytes{4, 5, 6}));
  EXPECT_EQ(Bytes(view.Data(), view.Data() + view.Length()), (Bytes{4, 4, 6}));
  MemoryStream moved = std::move(view);
  EXPECT_EQ(moved.Length(), 3u);
  EXPECT_EQ(view.Length(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from stream is empty
}

}  // namespace
}  // namespace ruvo::framework
