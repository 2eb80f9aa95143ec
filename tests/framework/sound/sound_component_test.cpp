/*
 * Exercises SoundComponent inside a real engine, stepping frames by hand so that fades, lengths,
 * pauses and load delays fall on known frames. The fixture gives each test its own engine and
 * component and gathers reported failures in `failures`, so a test can match an error to the
 * serial id that PlaySound returned. Sounds are started directly or with a params record from the
 * pool, and afterwards looked up by serial id, because the agent behind an id may pass to another
 * sound. Groups, asset lengths and load frames have to be set before the sounds that depend on
 * them are played.
 */
#include "framework/sound/sound_component.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {
namespace {

// Sixty steps make about one second, so Frames(30) is the middle of a one-second fade.
constexpr float kStep = 1.0f / 60.0f;
// NaN fails ordered comparisons, so a check for "below 0 or above 1" does not catch it; it needs a
// test of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SoundTest : public ::testing::Test {
 protected:
  // Must stay declared before `sound`, whose initializer already uses this engine's scene; members
  // are initialized in declaration order.
  engine::Engine eng;
  SoundComponent& sound =
      *eng.GetScene().CreateGameObject("Framework").AddComponent<SoundComponent>();
  // Holds failures in the order they were reported. A test that looks at one play among several
  // clears it first or indexes by that order.
  std::vector<PlaySoundFailure> failures;

  SoundTest() {
    // With no load delay the handler runs inside PlaySound, so tests read `failures` right after
    // the call without stepping a frame.
    sound.SetPlaySoundFailureHandler([this](const PlaySoundFailure& f) { failures.push_back(f); });
  }

  // `step` is in seconds. Tests that compare running times exactly pass 0.25f, which adds up
  // without rounding; sums of kStep are compared with a tolerance.
  void Frames(int n, float step = kStep) {
    for (int i = 0; i < n; ++i) eng.Step(step);
  }
  // Plays with a params record filled by `fill`, taken from the pool as the host does.
  template <typename Fill>
  int Play(std::string_view asset, std::string_view group, Fill fill) {
    // PlaySound gives the pooled record back itself, so nothing here releases it, and `p` must not
    // be used after the call.
    PlaySoundParams* p = PlaySoundParams::Create();
    fill(*p);
    return sound.PlaySound(asset, group, 0, p);
  }
  // The agent playing `serialId`; a sound that is not playing fails the test.
  const SoundAgent& Agent(int serialId) {
    // Null also covers a sound that is still loading, has ended, or lost its agent to another one.
    const SoundAgent* a = sound.FindSound(serialId);
    // GoogleTest's ASSERT macros work only in functions returning void; an exception also ends the
    // test body and is reported as a failure.
    if (a == nullptr)
      throw std::runtime_error("sound " + std::to_string(serialId) + " is not playing");
    return *a;
  }
  // The group must exist: GetSoundGroup returns null for an unknown name and this dereferences the
  // result.
  SoundGroup& Group(std::string_view name) { return *sound.GetSoundGroup(name); }
};

TEST_F(SoundTest, DefaultGroupsExistUnlessDeclined) {
  EXPECT_EQ(ServiceList::Get<SoundComponent>(), &sound);
  ASSERT_EQ(sound.SoundGroupCount(), 3);
  std::vector<std::pair<std::string, int>> seen;
  for (SoundGroup* g : sound.GetAllSoundGroups()) {
    seen.emplace_back(g->Name(), g->SoundAgentCount());
    EXPECT_FALSE(g->Mute());
    EXPECT_EQ(g->Volume(), 1.0f);
  }
  // Comparing vectors also pins the order in which the groups are listed.
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, int>>{{"Music", 2}, {"Sound", 8}, {"UISound", 4}}));
  EXPECT_TRUE(sound.HasSoundGroup("UISound"));
  // Group names are case-sensitive.
  EXPECT_FALSE(sound.HasSoundGroup("uisound"));
  EXPECT_EQ(sound.GetSoundGroup("Voice"), nullptr);
  EXPECT_EQ(SoundComponent(false).SoundGroupCount(), 0);
}

TEST_F(SoundTest, AddSoundGroupRefusesBadInput) {
  LogCapture log;
  EXPECT_TRUE(sound.AddSoundGroup("Voice", 2, true, true, 0.5f));
  SoundGroup& voice = Group("Voice");
  EXPECT_TRUE(voice.AvoidBeingReplacedBySamePriority());
  EXPECT_TRUE(voice.Mute());
  EXPECT_EQ(voice.Volume(), 0.5f);
  // Each of the next five calls returns false and logs one warning: empty name, duplicate, too
  // many agents, negative count, NaN volume.
  EXPECT_FALSE(sound.AddSoundGroup("", 1));
  EXPECT_FALSE(sound.AddSoundGroup("Music", 1));
  EXPECT_FALSE(sound.AddSoundGroup("Many", SoundComponent::kMaxAgentCount + 1));
  EXPECT_FALSE(sound.AddSoundGroup("Negative", -1));
  EXPECT_FALSE(sound.AddSoundGroup("Loud", 1, false, false, kNaN));
  EXPECT_EQ(log.Count(LogLevel::Warning), 5u);
  EXPECT_EQ(sound.SoundGroupCount(), 4);
  // The refused duplicate asked for one agent; still finding two shows that the existing group was
  // left as it was.
  EXPECT_EQ(Group("Music").SoundAgentCount(), 2);
  // Two agents have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(voice.GetSoundAgent(2), ArgumentOutOfRangeError);
}

TEST_F(SoundTest, SerialIdsIncreaseThroughFailuresAndUnknownIdsDoNotStop) {
  int a = sound.PlaySound("a.wav", "Sound");
  // The group does not exist, yet the call uses up a serial id, which lets the failure report name
  // the request.
  int bad = sound.PlaySound("b.wav", "Voice", 0, nullptr, std::nullopt, std::string("mine"));
  int c = sound.PlaySound("c.wav", "UISound");
  EXPECT_LT(0, a);
  EXPECT_LT(a, bad);
  EXPECT_LT(bad, c);
  EXPECT_EQ(sound.NextSerialId(), c + 1);

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].serialId, bad);
  EXPECT_EQ(failures[0].error, PlaySoundError::SoundGroupNotExist);
  EXPECT_EQ(failures[0].soundGroupName, "Voice");
  EXPECT_EQ(std::any_cast<std::string>(failures[0].userData), "mine");

  // A failed play, an id not handed out yet, zero and a negative id all return false and leave the
  // two playing sounds alone.
  for (int id : {bad, c + 1, 0, -1}) EXPECT_FALSE(sound.StopSound(id)) << id;
  EXPECT_EQ(sound.GetPlayingSounds().size(), 2u);
  EXPECT_TRUE(sound.StopSound(a));
  EXPECT_FALSE(sound.StopSound(a));
  EXPECT_EQ(sound.FindSound(a), nullptr);
}

TEST_F(SoundTest, FadeInAndFadeOutAdvanceWithTheFrames) {
  Group("Sound").SetVolume(0.8f);
  int id = Play("loop.wav", "Sound", [](PlaySoundParams& p) {
    p.FadeInSeconds = 1.0f;
    p.VolumeInSoundGroup = 0.5f;
  });
  // The fade starts from silence, before any frame has run.
  EXPECT_EQ(Agent(id).FadeVolume(), 0.0f);
  Frames(30);
  EXPECT_NEAR(Agent(id).FadeVolume(), 0.5f, 1e-4);
  // Group volume times sound volume times fade: 0.8 * 0.5 * 0.5 = 0.2.
  EXPECT_NEAR(Agent(id).AudibleVolume(), 0.8f * 0.5f * 0.5f, 1e-4);
  Frames(30);
  // The fade must settle on exactly 1, although sixty additions of 1/60 may miss it by a rounding
  // error.
  EXPECT_EQ(Agent(id).FadeVolume(), 1.0f);
  EXPECT_FALSE(Agent(id).IsFading());
  EXPECT_NEAR(Agent(id).Time(), 1.0f, 1e-4);
  // Volume() leaves the fade out: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(Agent(id).Volume(), 0.4f);

  // A stop with a fade keeps the sound on its agent until the fade ends. Half a second is 30
  // frames: after 15 the level is 0.4 * 0.5 = 0.2, after 30 the agent is free.
  EXPECT_TRUE(sound.StopSound(id, 0.5f));
  EXPECT_TRUE(Agent(id).IsStopping());
  Frames(15);
  EXPECT_NEAR(Agent(id).AudibleVolume(), 0.2f, 1e-4);
  Frames(15);
  EXPECT_EQ(sound.FindSound(id), nullptr);
  EXPECT_EQ(Group("Sound").PlayingSoundCount(), 0);
}

// "Music" has two agents, just enough for one track to leave while the next one enters.
TEST_F(SoundTest, MusicFadesOutWhileTheNextFadesIn) {
  auto music = [](PlaySoundParams& p) {
    p.Priority = 64;
    p.Loop = true;
    p.FadeInSeconds = 1.0f;
  };
  int a = Play("a.ogg", "Music", music);
  Frames(60);
  EXPECT_TRUE(sound.StopSound(a, 1.0f));
  int b = Play("b.ogg", "Music", music);
  Frames(30);
  EXPECT_NEAR(Agent(a).AudibleVolume(), 0.5f, 1e-4);
  EXPECT_NEAR(Agent(b).AudibleVolume(), 0.5f, 1e-4);
  // A third track before the fades end takes the agent on its way out.
  int c = Play("c.ogg", "Music", music);
  // All three tracks have priority 64, so priority does not decide here: `a` is already stopping
  // and yields before `b`.
  EXPECT_EQ(sound.FindSound(a), nullptr);
  EXPECT_NE(sound.FindSound(b), nullptr);
  EXPECT_NE(sound.FindSound(c), nullptr);
  EXPECT_TRUE(failures.empty());
}

TEST_F(SoundTest, ReplacementFollowsPriorityAndTheSamePriorityFlag) {
  struct Case {
    int playing;
    int incoming;
    bool avoidSame;
    bool replaced;
  };
  // A higher priority replaces whatever the flag says, an equal one only when the flag is off, and
  // a lower one never does.
  const Case cases[] = {{5, 6, false, true},
                        {5, 5, false, true},
                        {5, 5, true, false},
                        {5, 4, false, false},
                        {5, 6, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    // A new one-agent group per case keeps sounds of earlier cases out of the choice and forces
    // the second sound to replace or fail.
    std::string name = "G" + std::to_string(n++);
    ASSERT_TRUE(sound.AddSoundGroup(name, 1, c.avoidSame));
    int old = Play("old.wav", name, [&](PlaySoundParams& p) { p.Priority = c.playing; });
    // Drops what earlier cases reported, so the size check below counts this play alone.
    failures.clear();
    int neu = Play("new.wav", name, [&](PlaySoundParams& p) { p.Priority = c.incoming; });
    SCOPED_TRACE(name);
    EXPECT_EQ(sound.FindSound(old) == nullptr, c.replaced);
    EXPECT_EQ(sound.FindSound(neu) != nullptr, c.replaced);
    if (c.replaced) {
      EXPECT_TRUE(failures.empty());
    } else {
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_EQ(failures[0].error, PlaySoundError::NoAgentAvailable);
      EXPECT_EQ(failures[0].serialId, neu);
      EXPECT_FALSE(sound.StopSound(neu));
    }
  }
}

TEST_F(SoundTest, AgentChoicePrefersFreeThenStoppingThenLowestOldest) {
  ASSERT_TRUE(sound.AddSoundGroup("Three", 3));
  auto at = [&](int priority) {
    return Play("x.wav", "Three", [=](PlaySoundParams& p) { p.Priority = priority; });
  };
  int high = at(9);
  int low1 = at(1);
  int low2 = at(1);
  EXPECT_EQ(Group("Three").PlayingSoundCount(), 3);  // each took a free agent

  // The priorities are 9, 1, 1; the incoming 2 beats both ones and takes `low1`, the older,
  // leaving 9, 2, 1.
  int mid = at(2);  // lowest priority, oldest of the two
  EXPECT_EQ(sound.FindSound(low1), nullptr);
  EXPECT_NE(sound.FindSound(low2), nullptr);

  // The incoming 0 is below every priority in the group, so it gets an agent only because `high`
  // is stopping.
  sound.StopSound(high, 1.0f);  // on its way out: yields even to a weaker sound
  int weak = at(0);
  EXPECT_EQ(sound.FindSound(high), nullptr);
  EXPECT_NE(sound.FindSound(weak), nullptr);
  EXPECT_NE(sound.FindSound(mid), nullptr);
}

TEST_F(SoundTest, MuteAndVolumeOfGroupAndAgent) {
  SoundGroup& ui = Group("UISound");
  ui.SetVolume(0.5f);
  int click = Play("click.wav", "UISound", [](PlaySoundParams& p) { p.VolumeInSoundGroup = 0.3f; });
  int quiet = Play("tick.wav", "UISound", [](PlaySoundParams& p) { p.MuteInSoundGroup = true; });
  // 0.5 from the group times 0.3 from the sound.
  EXPECT_FLOAT_EQ(Agent(click).AudibleVolume(), 0.15f);
  EXPECT_TRUE(Agent(quiet).IsMuted());
  EXPECT_EQ(Agent(quiet).AudibleVolume(), 0.0f);
  // Muting silences AudibleVolume() but leaves Volume() at 0.5 * 1, so unmuting restores the level
  // without a stored copy.
  EXPECT_FLOAT_EQ(Agent(quiet).Volume(), 0.5f);

  ui.SetMute(true);
  EXPECT_TRUE(Agent(click).IsMuted());
  EXPECT_EQ(Agent(click).AudibleVolume(), 0.0f);
  ui.SetMute(false);
  EXPECT_FLOAT_EQ(Agent(click).AudibleVolume(), 0.15f);

  // Finite values outside 0 to 1 are clamped, while NaN throws and keeps the previous volume.
  ui.SetVolume(1.5f);
  EXPECT_EQ(ui.Volume(), 1.0f);
  ui.SetVolume(-2.0f);
  EXPECT_EQ(ui.Volume(), 0.0f);
  EXPECT_THROW(ui.SetVolume(kNaN), ArgumentOutOfRangeError);
  EXPECT_EQ(ui.Volume(), 0.0f);

  ui.SetVolume(1.0f);
  // `click` was the first sound in this group and got agent 0, so changing that agent by index
  // shows up through its serial id.
  sound.GetSoundGroup("UISound")->GetSoundAgent(0).SetVolumeInSoundGroup(2.0f);
  EXPECT_EQ(Agent(click).VolumeInSoundGroup(), 1.0f);
}

TEST_F(SoundTest, SoundsEndLoopOrPlayOnByTheirLength) {
  std::map<std::string, float> lengths = {{"short.wav", 0.5f}, {"loop.wav", 0.5f}};
  sound.SetAssetResolver([&](const std::string& name) {
    if (name == "missing.wav") return SoundAssetInfo{false, std::nullopt};
    auto it = lengths.find(name);
    // A name without a known length still exists; its sound plays on until something stops it.
    return SoundAssetInfo{true, it == lengths.end() ? std::nullopt : std::optional(it->second)};
  });
  int shortId = sound.PlaySound("short.wav", "Sound");
  // Starting at 0.25 of 0.5 seconds leaves 15 frames, half of what `shortId` gets.
  int late = Play("short.wav", "Sound", [](PlaySoundParams& p) { p.Time = 0.25f; });
  int loop = Play("loop.wav", "Sound", [](PlaySoundParams& p) { p.Loop = true; });
  int open = sound.PlaySound("unknown.wav", "Sound");
  int missing = sound.PlaySound("missing.wav", "Sound");

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].serialId, missing);
  EXPECT_EQ(failures[0].error, PlaySoundError::AssetNotFound);
  EXPECT_EQ(Agent(shortId).Length(), 0.5f);
  EXPECT_EQ(Agent(open).Length(), std::nullopt);

  Frames(15);
  EXPECT_EQ(sound.FindSound(late), nullptr);
  EXPECT_NE(sound.FindSound(shortId), nullptr);
  Frames(15);
  EXPECT_EQ(sound.FindSound(shortId), nullptr);
  Frames(10);
  // After 40 frames the loop has wrapped once at 30 and stands at 10, while the sound of unknown
  // length stands at 40.
  EXPECT_NEAR(Agent(loop).Time(), 10 * kStep, 1e-4);
  EXPECT_NEAR(Agent(open).Time(), 40 * kStep, 1e-4);
}

TEST_F(SoundTest, TimeRunsOnRealTimeScaledByPitch) {
  int normal = sound.PlaySound("a.wav", "Sound");
  int fast = Play("b.wav", "Sound", [](PlaySoundParams& p) { p.Pitch = 2.0f; });
  eng.GetTime().SetTimeScale(0.0f);  // the game paused: sound goes on
  Frames(4, 0.25f);
  // Four steps of 0.25 make 1 second; pitch 2 doubles it to 2.
  EXPECT_EQ(Agent(normal).Time(), 1.0f);
  EXPECT_EQ(Agent(fast).Time(), 2.0f);
}

TEST_F(SoundTest, PauseFreezesAndResumeContinues) {
  int id = sound.PlaySound("a.wav", "Sound");
  Frames(2, 0.25f);
  EXPECT_TRUE(sound.PauseSound(id));
  Frames(2, 0.25f);
  EXPECT_TRUE(Agent(id).IsPaused());
  // The two frames before the pause count, the two after it do not.
  EXPECT_EQ(Agent(id).Time(), 0.5f);
  EXPECT_EQ(Agent(id).AudibleVolume(), 0.0f);
  EXPECT_TRUE(sound.ResumeSound(id, 0.5f));
  Frames(1, 0.25f);
  EXPECT_EQ(Agent(id).Time(), 0.75f);
  // One frame of 0.25 is half of the 0.5 second fade-in, while time moves on at full speed.
  EXPECT_FLOAT_EQ(Agent(id).AudibleVolume(), 0.5f);

  EXPECT_TRUE(sound.PauseSound(id, 0.5f));  // fades out, then holds
  Frames(1, 0.25f);
  EXPECT_FALSE(Agent(id).IsPaused());
  Frames(1, 0.25f);
  EXPECT_TRUE(Agent(id).IsPaused());
  // Time runs during the fade towards the pause: 0.75 plus two frames of 0.25.
  EXPECT_EQ(Agent(id).Time(), 1.25f);
  EXPECT_TRUE(sound.StopSound(id, 1.0f));  // a paused sound cannot fade: it goes at once
  EXPECT_EQ(sound.FindSound(id), nullptr);
  EXPECT_FALSE(sound.PauseSound(id));
  EXPECT_FALSE(sound.ResumeSound(id));

  int going = sound.PlaySound("b.wav", "Sound");
  sound.StopSound(going, 1.0f);
  // A sound on its way out cannot be paused, which would otherwise hold up its stop.
  EXPECT_FALSE(sound.PauseSound(going));
}

TEST_F(SoundTest, LoadingSoundsCanBeCancelled) {
  sound.SetLoadFrames(2);
  int a = sound.PlaySound("a.wav", "Sound");
  int b = sound.PlaySound("b.wav", "Sound");
  int c = sound.PlaySound("c.wav", "Sound");
  EXPECT_EQ(sound.GetAllLoadingSoundSerialIds(), (std::vector<int>{a, b, c}));
  // StopSound also accepts the id of a sound that is still loading and cancels the load.
  EXPECT_TRUE(sound.StopSound(b));
  EXPECT_FALSE(sound.IsLoadingSound(b));
  Frames(1);
  EXPECT_TRUE(sound.IsLoadingSound(a));
  EXPECT_EQ(sound.FindSound(a), nullptr);
  Frames(1);
  EXPECT_FALSE(sound.IsLoadingSound(a));
  EXPECT_EQ(Agent(a).Time(), 0.0f);  // starts in the frame its load ends
  EXPECT_NE(sound.FindSound(c), nullptr);
  EXPECT_EQ(sound.FindSound(b), nullptr);

  int d = sound.PlaySound("d.wav", "Sound");
  sound.StopAllLoadingSounds();
  // One frame more than the load takes, so `d` would have started by now had it not been
  // cancelled.
  Frames(3);
  EXPECT_FALSE(sound.IsLoadingSound(d));
  EXPECT_EQ(sound.FindSound(d), nullptr);
  sound.StopAllLoadedSounds(0.5f);
  Frames(30);
  EXPECT_TRUE(sound.GetPlayingSounds().empty());
}

TEST_F(SoundTest, ParamsComeFromThePoolAndBadOnesFail) {
  PlaySoundParams* p = PlaySoundParams::Create();
  EXPECT_TRUE(p->Referenced());
  EXPECT_EQ(p->Time, 0.0f);
  EXPECT_FALSE(p->MuteInSoundGroup);
  EXPECT_FALSE(p->Loop);
  EXPECT_EQ(p->Priority, 0);
  EXPECT_EQ(p->VolumeInSoundGroup, 1.0f);
  EXPECT_EQ(p->FadeInSeconds, 0.0f);
  EXPECT_EQ(p->Pitch, 1.0f);
  EXPECT_EQ(p->PanStereo, 0.0f);
  EXPECT_EQ(p->SpatialBlend, 0.0f);
  EXPECT_EQ(p->MaxDistance, 100.0f);
  EXPECT_EQ(p->DopplerLevel, 1.0f);
  p->SpatialBlend = 1.0f;
  // Read after Create, so the count includes `p`; one less after PlaySound shows that the record
  // went back to the pool.
  std::size_t using0 = ReferencePool::GetInfo<PlaySoundParams>().usingCount;
  int id = sound.PlaySound("boom.wav", "Sound", 0, p, 42, 7);
  EXPECT_EQ(ReferencePool::GetInfo<PlaySoundParams>().usingCount, using0 - 1);
  EXPECT_EQ(Agent(id).SpatialBlend(), 1.0f);
  EXPECT_EQ(Agent(id).BindingEntityId(), 42);
  EXPECT_EQ(std::any_cast<int>(Agent(id).UserData()), 7);

  PlaySoundParams own;  // not from the pool: stays the caller's
  own.Pitch = 0.0f;
  int zeroPitch = sound.PlaySound("a.wav", "Sound", 0, &own);
  // Resets the pitch, so the second failure can come only from the NaN volume.
  own = PlaySoundParams();
  own.VolumeInSoundGroup = kNaN;
  int nanVolume = sound.PlaySound("a.wav", "Sound", 0, &own);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].serialId, zeroPitch);
  EXPECT_EQ(failures[1].serialId, nanVolume);
  EXPECT_EQ(failures[1].error, PlaySoundError::InvalidParams);
  EXPECT_EQ(sound.GetPlayingSounds().size(), 1u);
}

}  // namespace
}  // namespace ruvo::framework
