#include "framework/network/network_channel_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruvo::framework {
namespace {

TEST(NetworkChannelLinkTest, SentBuffersComeBackEmptyWithTheirRoom) {
  NetworkChannelLink link(nullptr, 1024);
  EXPECT_EQ(link.TakeBuffer().capacity(), 0u);  // nothing recycled yet: a new, empty one

  std::vector<std::vector<std::uint8_t>> sent;
  sent.emplace_back(100, 7);
  sent.emplace_back();                          // no room: not worth keeping
  sent.emplace_back((std::size_t{1} << 20) + 1, 1);  // too large to hoard
  const std::uint8_t* kept = sent[0].data();
  link.RecycleBuffers(sent);
  EXPECT_TRUE(sent.empty());

  std::vector<std::uint8_t> b = link.TakeBuffer();
  EXPECT_TRUE(b.empty());
  EXPECT_GE(b.capacity(), 100u);
  EXPECT_EQ(b.data(), kept);
  EXPECT_EQ(link.TakeBuffer().capacity(), 0u);  // only the one was kept

  // A burst of returns keeps a bounded number.
  std::vector<std::vector<std::uint8_t>> many(1000, std::vector<std::uint8_t>(8));
  link.RecycleBuffers(many);
  int taken = 0;
  while (link.TakeBuffer().capacity() > 0) ++taken;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 1000);
}

}  // namespace
}  // namespace ruvo::framework
