// The sound front end: music tracking with fades, effects, interface sounds, and mute and
// volume changes stored in the settings at once.
#include "entity/sound_extension.h"

#include <any>
#include <limits>
#include <string>

#include "common/errors.h"
#include "game/game.h"
#include "entity/sound_test_host.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_agent.h"
#include "framework/sound/sound_component.h"
#include "framework/sound/sound_group.h"

namespace ruvo::testing {
namespace {

using Ruvo::SoundExtension;
using framework::LogLevel;
using framework::SoundAgent;

// Reaches past the front end to the sound and setting services, so its effects are checked on the
// playing agents and the saved values, not just on what its calls return.
class SoundExtensionTest : public SoundHostFixture {
 protected:
  framework::SoundComponent& Sound() { return *Ruvo::Game::Sound(); }
  framework::SettingComponent& Setting() { return *Ruvo::Game::Setting(); }
  // Throws instead of returning null, so a sound that ended too early fails the test with its id
  // in the message. Where a sound is expected to be gone, the tests ask FindSound directly.
  const SoundAgent& Agent(int id) {
    const SoundAgent* agent = Sound().FindSound(id);
    if (agent == nullptr) throw std::logic_error("sound " + std::to_string(id) + " is not playing");
    return *agent;
  }
  // Reloads the settings from their file, so a value only counts once it was saved.
  void ReloadSettings() { Setting().Load(); }
};

TEST_F(SoundExtensionTest, MusicFadesTheOldTrackOutWhileTheNewOneFadesIn) {
  StartHost();
  const int a = SoundExtension::PlayMusic("a.ogg");
  ASSERT_EQ(SoundExtension::s_MusicSerialId, a);
  const SoundAgent& first = Agent(a);
  EXPECT_EQ(first.AssetName(), "Assets/BundleResources/Sounds/a.ogg");
  EXPECT_EQ(first.Group().Name(), "Music");
  EXPECT_TRUE(first.Loop());
  EXPECT_EQ(first.Priority(), 64);
  EXPECT_FLOAT_EQ(first.VolumeInSoundGroup(), 1.0f);
  EXPECT_FLOAT_EQ(first.SpatialBlend(), 0.0f);
  EXPECT_TRUE(first.IsFading());  // fading in
  Frames(60);                     // one second: fully in
  EXPECT_FALSE(first.IsFading());

  const int b = SoundExtension::PlayMusic("b.ogg");
  EXPECT_EQ(SoundExtension::s_MusicSerialId, b);
  // Starting b stops a through a fade, so for a while both agents exist: a is stopping and b is
  // rising, while the tracked id has already moved to b.
  EXPECT_TRUE(Agent(a).IsStopping());
  EXPECT_TRUE(Agent(b).IsFading());
  EXPECT_FALSE(Agent(b).IsStopping());
  Frames(30);  // half way: both heard, one falling, one rising
  EXPECT_GT(Agent(a).AudibleVolume(), 0.0f);
  EXPECT_GT(Agent(b).AudibleVolume(), 0.0f);
  // 30 + 31 frames make 61, one more than the 60 frames of the one second fade, so the old track
  // is past its end and gone.
  Frames(31);
  EXPECT_EQ(Sound().FindSound(a), nullptr);
  EXPECT_FALSE(Agent(b).IsFading());

  SoundExtension::StopMusic();
  // The tracked id is dropped at once although the sound itself fades on; b can still be found
  // until the 61 frames below have passed.
  EXPECT_FALSE(SoundExtension::s_MusicSerialId.has_value());
  EXPECT_TRUE(Agent(b).IsStopping());
  Frames(61);
  EXPECT_EQ(Sound().FindSound(b), nullptr);
}

TEST_F(SoundExtensionTest, StopMusicWithoutMusicLeavesOtherSoundsAlone) {
  StartHost();
  // The effect loops, so it cannot run out by itself: if it were stopping after StopMusic,
  // StopMusic would be the cause.
  const int sfx = SoundExtension::PlaySfx("hit.wav", 3, true, 1.0f);
  SoundExtension::StopMusic();
  EXPECT_FALSE(SoundExtension::s_MusicSerialId.has_value());
  EXPECT_FALSE(Agent(sfx).IsStopping());
  EXPECT_EQ(Sound().GetPlayingSounds().size(), 1u);
}

TEST_F(SoundExtensionTest, MusicTrackedForAnEarlierSoundServiceIsForgotten) {
  StartHost();
  SoundExtension::PlayMusic("a.ogg");
  StopHost();
  StartHost();
  // Serial ids restart with the new service: the old id now names this effect.
  const int sfx = SoundExtension::PlaySfx("hit.wav", 0, true, 1.0f);
  // The test depends on this id. If the effect did not get the same number as the earlier track,
  // StopMusic could leave it alone without having noticed that its tracked id was stale.
  ASSERT_EQ(sfx, 1);
  SoundExtension::StopMusic();
  EXPECT_FALSE(Agent(sfx).IsStopping());
  EXPECT_FALSE(SoundExtension::s_MusicSerialId.has_value());
}

TEST_F(SoundExtensionTest, EffectsAndInterfaceSoundsPlayAsAsked) {
  StartHost();
  Sound().GetSoundGroup("UISound")->SetVolume(0.5f);
  const int ui = SoundExtension::PlayUISfx("click.wav", 7, 0.3f, std::any(std::string("tag")));
  const SoundAgent& click = Agent(ui);
  EXPECT_EQ(click.Group().Name(), "UISound");
  EXPECT_EQ(click.AssetName(), "Assets/BundleResources/Sounds/click.wav");
  EXPECT_FALSE(click.Loop());
  EXPECT_EQ(click.Priority(), 7);
  EXPECT_FALSE(click.BindingEntityId().has_value());
  EXPECT_FLOAT_EQ(click.AudibleVolume(), 0.15f);  // 0.3 of the group's 0.5
  EXPECT_EQ(std::any_cast<std::string>(click.UserData()), "tag");

  // Here a loop flag and an entity id to bind to are passed, 42 in this case. The interface sound
  // above was given neither, which is why it reports no loop and no binding.
  const int hit = SoundExtension::PlaySfx("hit.wav", 9, true, 0.6f, 42);
  const SoundAgent& effect = Agent(hit);
  EXPECT_EQ(effect.Group().Name(), "Sound");
  EXPECT_TRUE(effect.Loop());
  EXPECT_EQ(effect.Priority(), 9);
  EXPECT_FLOAT_EQ(effect.VolumeInSoundGroup(), 0.6f);
  EXPECT_FALSE(effect.IsFading());
  EXPECT_EQ(effect.BindingEntityId(), 42);

  EXPECT_TRUE(SoundExtension::StopSfx(hit));
  EXPECT_EQ(Sound().FindSound(hit), nullptr);  // at once
  // Stopping the same id again returns false, as does an id that was never handed out, so the
  // result tells whether a playing sound was stopped.
  EXPECT_FALSE(SoundExtension::StopSfx(hit));
  EXPECT_FALSE(SoundExtension::StopSfx(9999));
}

TEST_F(SoundExtensionTest, MuteAndVolumeAreAppliedStoredAndSavedAtOnce) {
  StartHost();
  SoundExtension::Mute("Music", true);
  SoundExtension::SetVolume("UISound", 0.25f);
  SoundExtension::SetVolume("Sound", 3.0f);  // the group clamps; the stored value is what it took
  ReloadSettings();
  EXPECT_TRUE(Setting().GetBool("Ruvo.Setting.MusicMuted"));
  EXPECT_FLOAT_EQ(Setting().GetFloat("Ruvo.Setting.UISoundVolume", -1), 0.25f);
  // The group cut 3.0 down to 1.0, and that is what must be in the file. A default of -1 lies
  // outside the volume range, so a missing key could not pass for a stored value.
  EXPECT_FLOAT_EQ(Setting().GetFloat("Ruvo.Setting.SoundVolume", -1), 1.0f);
  EXPECT_TRUE(SoundExtension::IsMuted("Music"));
  EXPECT_FALSE(SoundExtension::IsMuted("Sound"));
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume("UISound"), 0.25f);
  EXPECT_TRUE(Sound().GetSoundGroup("Music")->Mute());

  SoundExtension::Mute("Music", false);
  ReloadSettings();
  // With true as the default, a missing key would read as muted; a stored false is needed to pass.
  EXPECT_FALSE(Setting().GetBool("Ruvo.Setting.MusicMuted", true));
}

TEST_F(SoundExtensionTest, BadVolumeIsRefusedAndStoresNothing) {
  StartHost();
  // NaN compares false with every bound, so an ordinary range check can let it through. It has to
  // be refused before anything changes: no key is written and the group still reports 1.0.
  EXPECT_THROW(SoundExtension::SetVolume("Music", std::numeric_limits<float>::quiet_NaN()),
               ArgumentOutOfRangeError);
  EXPECT_FALSE(Setting().HasSetting("Ruvo.Setting.MusicVolume"));
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume("Music"), 1.0f);
}

TEST_F(SoundExtensionTest, InvalidGroupNamesWarnAndFallBack) {
  StartHost();
  struct Case {
    std::string name;
    std::string warning;
  };
  for (const Case& c : {Case{"", "Sound group is invalid."},
                        Case{"Voice", "Sound group 'Voice' is invalid."}}) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    // An unknown group reads as muted and at volume 0, so a caller that goes on with these answers
    // treats it as silent.
    EXPECT_TRUE(SoundExtension::IsMuted(c.name));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(c.name), 0.0f);
    SoundExtension::Mute(c.name, true);
    SoundExtension::SetVolume(c.name, 0.5f);
    // Two reads and two writes on the bad name give 4 warnings; none of the calls throws.
    EXPECT_EQ(log_.Count(LogLevel::Warning), 4u);
    EXPECT_TRUE(log_.Has(LogLevel::Warning, c.warning));
  }
  // Mute and SetVolume ran for both bad names, yet neither may leave a key in the settings.
  EXPECT_EQ(Setting().Count(), 0);
}

TEST_F(SoundExtensionTest, ScriptsReachEveryOperation) {
  StartHost();
  // Results go into globals because the state changes on the way: `tracked` is read while the
  // music plays, `after` once StopMusic has cleared the id.
  Run(R"(
    local S = Ruvo.SoundExtension
    fade = S.FadeVolumeDuration
    music = S.PlayMusic('theme.ogg', { level = 3 })
    tracked = S.s_MusicSerialId
    sfx = S.PlaySfx('hit.wav', 2, false, 0.5, nil, nil)
    ui = S.PlayUISfx('click.wav', 1, 1.0, 'x')
    S.Mute('Sound', true)
    S.SetVolume('Music', 0.4)
    muted, volume = S.IsMuted('Sound'), S.GetVolume('Music')
    stopped = S.StopSfx(sfx)
    S.StopMusic()
    after = S.s_MusicSerialId
  )");
  EXPECT_FLOAT_EQ(Global<float>("fade"), 1.0f);
  const int music = Global<int>("music");
  EXPECT_EQ(Global<int>("tracked"), music);
  // No frame has passed since the script ran, so the music is still fading out and its agent can
  // be read for the user data below.
  EXPECT_TRUE(Agent(music).IsStopping());
  EXPECT_TRUE(Global<bool>("muted"));
  EXPECT_FLOAT_EQ(Global<float>("volume"), 0.4f);
  EXPECT_TRUE(Global<bool>("stopped"));
  // The cleared optional id reaches Lua as nil, not as 0 or -1.
  EXPECT_TRUE(Global<bind::LuaValue>("after").IsNil());
  // The script's user data travels with the sound.
  auto data = std::any_cast<bind::LuaValue>(Agent(music).UserData()).AsTable();
  EXPECT_EQ(data.Get<int>("level"), 3);
  EXPECT_FALSE(Agent(Global<int>("ui")).Loop());
  EXPECT_TRUE(Setting().GetBool("Ruvo.Setting.SoundMuted"));
}

}  // namespace
}  // namespace ruvo::testing
