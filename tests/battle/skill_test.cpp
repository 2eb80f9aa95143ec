// The skill clock (the start, the half-open span of each tick, the cool-down tick that does not
// advance the cast, the activation limit), its affects and their pool round trips, hits reaching
// the caster's target, and configurations that lack what a cast needs.
#include "battle/skill.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/skill_affect.h"
#include "battle/skill_config.h"
#include "battle/skill_owner.h"
#include "common/errors.h"
#include "framework/log/log.h"
#include "framework/pool/reference_pool.h"

namespace ruvo::testing {
namespace {

using framework::LogCapture;
using framework::LogLevel;
using framework::ReferencePool;
using Ruvo::CombatLogic::Skill;
using Ruvo::CombatLogic::SkillAffect;
using Ruvo::CombatLogic::SkillAffect_Damage;
using Ruvo::CombatLogic::SkillAffect_Effect;
using Ruvo::CombatLogic::SkillAffectType;
using Ruvo::CombatLogic::SkillConfig;
using Ruvo::CombatLogic::SkillOwner;
using Ruvo::CombatLogic::SkillTriggerType;
using Ruvo::CombatLogic::SkillType;
using Action = SkillConfig::ActionConfig;
using Affects = std::vector<std::shared_ptr<SkillConfig::AffectConfig>>;

// A fighter stand-in: records the hits it takes and may aim at another one.
class FakeOwner : public SkillOwner {
 public:
  SkillOwner* SkillTarget() override { return target; }
  void TakeSkillDamage(float damage) override { hits.push_back(damage); }

  SkillOwner* target = nullptr;
  std::vector<float> hits;
};

std::shared_ptr<SkillConfig::AffectConfig_Damage> Hit(float damage) {
  auto hit = std::make_shared<SkillConfig::AffectConfig_Damage>();
  hit->Damage = damage;
  return hit;
}

std::shared_ptr<SkillConfig::AffectConfig_Effect> EffectFor(float duration) {
  auto effect = std::make_shared<SkillConfig::AffectConfig_Effect>();
  effect->Duration = duration;
  return effect;
}

std::shared_ptr<Action> ActionAt(float time, Affects affects, const char* name = "a") {
  auto action = std::make_shared<Action>();
  action->ActionName = name;
  action->Time = time;
  action->Affects = std::move(affects);
  return action;
}

std::shared_ptr<SkillConfig> Config(float duration, std::vector<std::shared_ptr<Action>> actions) {
  auto cfg = std::make_shared<SkillConfig>();
  cfg->Duration = duration;
  cfg->Actions = std::move(actions);
  return cfg;
}

// A skill whose hits land on a target it records them in.
struct Rig {
  explicit Rig(std::shared_ptr<SkillConfig> cfg) : skill(std::move(cfg)) {
    caster.target = &target;
    skill.SetOwner(&caster);
  }
  FakeOwner caster, target;
  Skill skill;
};

std::size_t InUse() { return ReferencePool::GetInfo<SkillAffect_Damage>().usingCount; }
std::size_t EffectsInUse() { return ReferencePool::GetInfo<SkillAffect_Effect>().usingCount; }

TEST(SkillTest, StartsWithTheDefaultsOfTheDataModel) {
  const SkillConfig cfg;
  EXPECT_EQ(cfg.Type, SkillType::Passive);
  EXPECT_EQ(cfg.Duration, -1);
  EXPECT_EQ(cfg.CD, 10);
  EXPECT_EQ(cfg.ActiveCount, -1);
  EXPECT_FALSE(cfg.AnimationName);
  EXPECT_EQ(cfg.TriggerType, SkillTriggerType::EnterBattle);
  EXPECT_FALSE(cfg.Actions);

  const Skill skill(std::make_shared<SkillConfig>());
  EXPECT_FALSE(skill.IsCasting());
  EXPECT_EQ(skill.CD(), 0);
  EXPECT_EQ(skill.Duration(), 0);
  EXPECT_EQ(skill.ActiveCount(), 0);
  EXPECT_TRUE(skill.ActiveAffects().empty());
  EXPECT_TRUE(skill.IsReady());
}

TEST(SkillTest, DefaultAttackLogsItsDamageOnceAtTheStart) {
  const auto cfg = SkillConfig::DefaultAttack();
  EXPECT_EQ(cfg->Type, SkillType::Passive);
  EXPECT_EQ(cfg->TriggerType, SkillTriggerType::Ready);
  EXPECT_EQ(cfg->AnimationName, "Attack");
  ASSERT_TRUE(cfg->Actions);
  ASSERT_EQ(cfg->Actions->size(), 1u);
  EXPECT_EQ((*cfg->Actions)[0]->ActionName, "Damage");

  LogCapture log;
  const std::size_t before = InUse();
  Skill skill(cfg);
  EXPECT_TRUE(skill.StartSkill());
  EXPECT_EQ(InUse(), before);  // the hit went back to the pool in the same call
  for (int i = 0; i < 200; ++i) skill.Update(0.25f);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LogLevel::Debug);
  EXPECT_EQ(entries[0].message, "Damage:10");
}

TEST(SkillTest, CoolDownMakesTheSkillReadyAgainAndItsLastTickDoesNotAdvanceTheCast) {
  Rig rig(Config(0, {ActionAt(0.5f, {Hit(1)})}));
  Skill& s = rig.skill;
  s.mConfig->CD = 10;
  ASSERT_TRUE(s.IsReady());
  s.StartSkill();
  EXPECT_FALSE(s.IsReady());  // casting
  s.StopSkillCast();
  EXPECT_FALSE(s.IsCasting());
  EXPECT_EQ(s.CD(), 10);
  EXPECT_EQ(s.Duration(), 0);

  // A cast started during the cool-down stands still until the cool-down is over, including
  // the tick in which it reaches 0.
  s.StartSkill();
  for (int tick = 1; tick <= 40; ++tick) {
    s.Update(0.25f);
    EXPECT_EQ(s.Duration(), 0) << tick;
  }
  EXPECT_EQ(s.CD(), 0);
  s.StopSkillCast();  // back to cooling down, now without a cast
  for (int tick = 1; tick <= 40; ++tick) {
    EXPECT_FALSE(s.IsReady()) << tick;
    s.Update(0.25f);
  }
  EXPECT_TRUE(s.IsReady());
  EXPECT_TRUE(rig.target.hits.empty());

  s.StartSkill();
  s.Update(0.25f);
  EXPECT_EQ(s.Duration(), 0.25f);
  s.Update(0.25f);
  EXPECT_EQ(rig.target.hits, std::vector<float>{1});
}

TEST(SkillTest, ActivationLimitAllowsOneStartMoreThanItsValue) {
  struct Case {
    int limit;
    int starts;  // starts IsReady allows out of 8
  };
  for (const Case c : {Case{-1, 8}, Case{0, 8}, Case{1, 2}, Case{2, 3}, Case{5, 6}}) {
    auto cfg = Config(0, {});
    cfg->ActiveCount = c.limit;
    cfg->CD = 1;
    Skill skill(cfg);
    int allowed = 0;
    for (int i = 0; i < 8; ++i) {
      if (!skill.IsReady()) continue;
      ++allowed;
      skill.StartSkill();
      skill.StopSkillCast();
      skill.Update(1);  // the cool-down expires
    }
    EXPECT_EQ(allowed, c.starts) << "limit " << c.limit;
    EXPECT_EQ(skill.ActiveCount(), c.starts) << "limit " << c.limit;
    skill.Reset();
    EXPECT_TRUE(skill.IsReady()) << "limit " << c.limit;
    EXPECT_EQ(skill.ActiveCount(), 0);
    EXPECT_EQ(skill.CD(), -1);
  }
}

TEST(SkillTest, ActionsRunInTheTickWhoseHalfOpenSpanHoldsTheirTime) {
  struct Case {
    float start;  // configured Duration: the clock's starting value
    float time;
    float dt;
    int tick;  // the tick that runs the action; 0 for none within 12
  };
  const Case cases[] = {
      {0, 1, 0.25f, 4},        // reaches 1 exactly: the upper end is in the span
      {0, 1, 0.3f, 4},         // passes from 0.9 to 1.2
      {-1, 0.5f, 0.5f, 3},     // the default start runs 0.5 after 1.5 seconds
      {-1, -0.5f, 0.25f, 2},   // times below 0 run too
      {0.5f, 0.5f, 0.25f, 0},  // the start value itself is outside every span
      {0, 2, 1, 2},
      {-1, 0, 0.25f, 0},  // time 0 runs at the start only, not when the clock crosses 0
  };
  for (const Case& c : cases) {
    Rig rig(Config(c.start, {ActionAt(c.time, {Hit(7)})}));
    rig.skill.StartSkill();
    const std::size_t atStart = rig.target.hits.size();
    int ranIn = 0;
    for (int tick = 1; tick <= 12; ++tick) {
      const std::size_t hits = rig.target.hits.size();
      rig.skill.Update(c.dt);
      if (rig.target.hits.size() > hits) {
        EXPECT_EQ(ranIn, 0) << "ran twice: start " << c.start << " time " << c.time;
        ranIn = tick;
      }
    }
    EXPECT_EQ(ranIn, c.tick) << "start " << c.start << " time " << c.time << " dt " << c.dt;
    EXPECT_EQ(atStart, c.time == 0 ? 1u : 0u) << "start " << c.start << " time " << c.time;
  }
}

TEST(SkillTest, ActionsOfOneTickRunInTheirOrderAndEachAffectInTurn) {
  Rig rig(Config(0, {ActionAt(0.2f, {Hit(2), Hit(3)}), ActionAt(0.1f, {Hit(1)}),
                     ActionAt(0, {Hit(9)}), ActionAt(0.3f, {Hit(4)})}));
  rig.skill.StartSkill();
  EXPECT_EQ(rig.target.hits, std::vector<float>{9});
  rig.skill.Update(0.25f);
  EXPECT_EQ(rig.target.hits, (std::vector<float>{9, 2, 3, 1}));
  rig.skill.Update(0.25f);
  EXPECT_EQ(rig.target.hits, (std::vector<float>{9, 2, 3, 1, 4}));
  // The cast runs on: the host never ends it by itself.
  for (int i = 0; i < 8; ++i) rig.skill.Update(0.25f);
  EXPECT_TRUE(rig.skill.IsCasting());
  EXPECT_EQ(rig.skill.Duration(), 2.5f);
  EXPECT_EQ(rig.target.hits.size(), 5u);
}

TEST(SkillTest, HitsReachTheCastersTargetOnlyWhenThereIsOne) {
  Rig rig(Config(0, {ActionAt(0, {Hit(5)})}));
  rig.skill.StartSkill();
  rig.caster.target = nullptr;
  rig.skill.StopSkillCast();
  rig.skill.StartSkill();
  EXPECT_EQ(rig.target.hits, std::vector<float>{5});
  EXPECT_TRUE(rig.caster.hits.empty());

  Skill ownerless(Config(0, {ActionAt(0, {Hit(5)})}));
  LogCapture log;
  ownerless.StartSkill();
  EXPECT_TRUE(log.Has(LogLevel::Debug, "Damage:5"));
}

TEST(SkillTest, EffectAffectsCountTheirDurationAndPersistOnlyWhenItIsNegative) {
  SkillAffect_Effect forever;
  forever.Init(EffectFor(-1));
  EXPECT_TRUE(forever.IsPersistent());
  forever.Run();
  EXPECT_TRUE(forever.Update(0.01f));

  SkillAffect_Effect twoSeconds;
  twoSeconds.Init(EffectFor(2));
  EXPECT_FALSE(twoSeconds.IsPersistent());
  twoSeconds.Run();
  EXPECT_FALSE(twoSeconds.Update(0.5f));
  EXPECT_FALSE(twoSeconds.Update(1.25f));
  EXPECT_TRUE(twoSeconds.Update(0.25f));
  twoSeconds.Run();  // starts the count again
  EXPECT_EQ(twoSeconds.mTime, 0);
  EXPECT_FALSE(twoSeconds.Update(1));

  EXPECT_EQ(SkillConfig::AffectConfig_Effect().GetAffectType(), SkillAffectType::Effect);
  EXPECT_FALSE(SkillConfig::AffectConfig_Effect().IsPersistent());
  EXPECT_EQ(SkillConfig::AffectConfig_Damage().GetAffectType(), SkillAffectType::Damage);
}

TEST(SkillTest, PersistentAffectsStayActiveUntilTheirUpdateFinishesThem) {
  const std::size_t before = EffectsInUse();
  {
    Rig rig(Config(
        0, {ActionAt(0, {EffectFor(-1), EffectFor(3), Hit(1)}), ActionAt(0.5f, {EffectFor(-2)})}));
    rig.skill.StartSkill();
    // The effect of duration 3 is not persistent: it ran and went back at once.
    ASSERT_EQ(rig.skill.ActiveAffects().size(), 1u);
    EXPECT_EQ(EffectsInUse(), before + 1);
    EXPECT_EQ(rig.target.hits, std::vector<float>{1});

    // The clock reaches the second action; the affects are not ticked in this call.
    rig.skill.UpdateSkill(0.5f);
    ASSERT_EQ(rig.skill.ActiveAffects().size(), 2u);
    auto* added = dynamic_cast<SkillAffect_Effect*>(rig.skill.ActiveAffects()[1]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mCfg->Duration, -2);
    EXPECT_EQ(added->Caster(), &rig.caster);

    // Persistent affects outlive the cast and are ticked during the cool-down too.
    rig.skill.StopSkillCast();
    EXPECT_EQ(rig.skill.ActiveAffects().size(), 2u);
    rig.skill.Update(0.25f);
    EXPECT_TRUE(rig.skill.ActiveAffects().empty());
    EXPECT_EQ(EffectsInUse(), before);

    rig.skill.mConfig->CD = 0;
    rig.skill.StartSkill();
    rig.skill.UpdateSkill(0.5f);
    EXPECT_EQ(rig.skill.ActiveAffects().size(), 2u);
    EXPECT_EQ(EffectsInUse(), before + 2);
  }
  // A destroyed skill returns what it still held.
  EXPECT_EQ(EffectsInUse(), before);
}

TEST(SkillTest, CreateMakesDamageAffectsOnlyAndDeleteGuardsThePool) {
  EXPECT_EQ(SkillAffect::Create(EffectFor(-1)), nullptr);
  EXPECT_THROW(SkillAffect::Create(nullptr), NullReferenceError);

  const std::size_t before = InUse();
  const auto hit = Hit(4);
  SkillAffect* affect = SkillAffect::Create(hit);
  auto* damage = dynamic_cast<SkillAffect_Damage*>(affect);
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(damage->mCfg, hit);
  EXPECT_FALSE(damage->IsPersistent());
  EXPECT_EQ(InUse(), before + 1);
  SkillAffect::Delete(affect);
  EXPECT_EQ(InUse(), before);
  EXPECT_THROW(SkillAffect::Delete(affect), InvalidOperationError);  // released already
  EXPECT_THROW(SkillAffect::Delete(nullptr), NullReferenceError);
  SkillAffect_Damage own;
  EXPECT_THROW(SkillAffect::Delete(&own), InvalidOperationError);  // never the pool's

  // An affect a skill still ticks cannot be deleted behind its back.
  Rig rig(Config(0, {ActionAt(0, {EffectFor(-1)})}));
  rig.skill.StartSkill();
  SkillAffect* held = rig.skill.ActiveAffects().at(0);
  EXPECT_THROW(SkillAffect::Delete(held), InvalidOperationError);
  EXPECT_EQ(held->Caster(), &rig.caster);
  rig.skill.Update(0.1f);
  EXPECT_TRUE(rig.skill.ActiveAffects().empty());
}

TEST(SkillTest, AffectsWithoutAConfigurationAreRefused) {
  SkillAffect_Damage damage;
  SkillAffect_Effect effect;
  const std::vector<std::function<void()>> calls = {
      [&] { damage.Run(); },
      [&] { damage.IsPersistent(); },
      [&] { effect.IsPersistent(); },
      [&] { effect.Update(1); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_THROW(calls[i](), NullReferenceError) << i;
  effect.Run();  // only restarts the count
  SkillAffect base;
  EXPECT_FALSE(base.IsPersistent());
  EXPECT_TRUE(base.Update(1));
}

// A kind of affect the skill has no record for.
class RecoverConfig : public SkillConfig::AffectConfig {
 public:
  SkillAffectType GetAffectType() const override { return SkillAffectType::Recover; }
};

TEST(SkillTest, AffectsOfUnsupportedKindsAreSkippedWithAWarning) {
  Rig rig(Config(0, {ActionAt(0, {std::make_shared<RecoverConfig>(), Hit(2)}, "Heal")}));
  LogCapture log;
  rig.skill.StartSkill();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Skill action 'Heal': affects of type 2"));
  EXPECT_EQ(rig.target.hits, std::vector<float>{2});
}

TEST(SkillTest, ConfigurationsThatLackWhatACastNeedsAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* what;
    std::function<void(SkillConfig&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no Actions", [](SkillConfig& c) { c.Actions.reset(); },
       "the skill's SkillConfig has no Actions (an empty array is allowed)."},
      {"nil action", [](SkillConfig& c) { c.Actions->push_back(nullptr); },
       "element 3 of the skill's Actions is nil."},
      {"no Affects", [](SkillConfig& c) { (*c.Actions)[1]->Affects.reset(); },
       "action 'late' (element 2 of Actions) has no Affects."},
      {"nil affect", [](SkillConfig& c) { (*c.Actions)[1]->Affects->push_back(nullptr); },
       "element 2 of the Affects of action 'late' (element 2 of Actions) is nil."},
  };
  for (const Case& c : cases) {
    Rig rig(Config(0, {ActionAt(0, {Hit(1)}), ActionAt(1, {Hit(2)}, "late")}));
    c.spoil(*rig.skill.mConfig);
    try {
      rig.skill.StartSkill();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const NullReferenceError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
    EXPECT_FALSE(rig.skill.IsCasting()) << c.what;
    EXPECT_EQ(rig.skill.ActiveCount(), 0) << c.what;
    EXPECT_TRUE(rig.target.hits.empty()) << c.what;
  }

  // Spoiled during a cast: the tick is refused and the clock stays where it was.
  Rig rig(Config(0, {ActionAt(0.5f, {Hit(1)})}));
  rig.skill.StartSkill();
  rig.skill.Update(0.25f);
  rig.skill.mConfig->Actions.reset();
  EXPECT_THROW(rig.skill.Update(0.25f), NullReferenceError);
  EXPECT_EQ(rig.skill.Duration(), 0.25f);

  EXPECT_THROW(Skill(nullptr), NullReferenceError);
  rig.skill.mConfig = nullptr;
  EXPECT_THROW(rig.skill.IsReady(), NullReferenceError);
  EXPECT_THROW(rig.skill.StopSkillCast(), NullReferenceError);
}

}  // namespace
}  // namespace ruvo::testing
