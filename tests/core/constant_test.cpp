/*
 * Fills the two sound-group format strings with the names Music, Sound and UISound and expects
 * exactly the fixed per-group key constants, so a key built at run time and its constant name the
 * same setting.
 */
#include "core/constant.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace Ruvo {
namespace {

TEST(ConstantSetting, SoundGroupFormatsGiveTheFixedKeys) {
  using S = Constant::Setting;
  const struct {
    const char* group;
    const char* muted;
    const char* volume;
  } groups[] = {{"Music", S::MusicMuted, S::MusicVolume},
                {"Sound", S::SoundMuted, S::SoundVolume},
                {"UISound", S::UISoundMuted, S::UISoundVolume}};
  for (const auto& g : groups) {
    EXPECT_EQ(fmt::format(fmt::runtime(S::SoundGroupMuted), g.group), g.muted);
    EXPECT_EQ(fmt::format(fmt::runtime(S::SoundGroupVolume), g.group), g.volume);
  }
}

}  // namespace
}  // namespace Ruvo
