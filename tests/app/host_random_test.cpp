// A seed repeats the host's random numbers and the scripts' math.random; no seed goes back to
// the device.
#include "core/host_random.h"

#include <gtest/gtest.h>

#include <string>

#include "support/host_fixture.h"

namespace ruvo::app {
namespace {

class HostRandomTest : public testing::HostFixture {
 protected:
  ~HostRandomTest() override { Ruvo::SeedHostRandom(std::nullopt); }

  // Four of the host's numbers and four of a fresh script environment's.
  std::string Draw() {
    std::string out;
    for (int i = 0; i < 4; ++i) out += std::to_string(Ruvo::HostRandom()()) + ",";
    StartHost();
    out += Run("local t = {} for i = 1, 4 do t[i] = math.random(1, 1 << 30) end "
               "return table.concat(t, ',')")[0]
               .As<std::string>();
    StopHost();
    return out;
  }
};

TEST_F(HostRandomTest, TheSameSeedGivesTheSameNumbersAndAnotherSeedOthers) {
  Ruvo::SeedHostRandom(7);
  const std::string first = Draw();
  Ruvo::SeedHostRandom(7);
  EXPECT_EQ(Draw(), first);
  Ruvo::SeedHostRandom(8);
  EXPECT_NE(Draw(), first);
  Ruvo::SeedHostRandom(std::nullopt);
  EXPECT_FALSE(Ruvo::HostRandomSeed().has_value());
  EXPECT_NE(Draw(), first);
}

}  // namespace
}  // namespace ruvo::app
