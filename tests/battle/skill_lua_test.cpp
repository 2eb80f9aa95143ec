// Skills as scripts see them: configurations built and shared from Lua, a cast driven from a
// script, the pooled affects' Create and Delete, the enumerations as numbers, and the errors a
// script gets for unknown enumeration values, missing configurations and misused affects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/log/log.h"
#include "support/host_fixture.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;
using ::testing::HasSubstr;

// Script helpers: `C` is the battle's namespace; `Strike` builds a one-action configuration
// whose action at `time` holds one hit and one effect of duration `fx`.
constexpr const char* kPrelude = R"(
  C = Ruvo.CombatLogic
  function Strike(time, damage, fx)
    local hit = C.SkillConfig.AffectConfig_Damage()
    hit.Damage = damage
    local effect = C.SkillConfig.AffectConfig_Effect()
    effect.Duration = fx
    local action = C.SkillConfig.ActionConfig()
    action.ActionName = "Strike"
    action.Time = time
    action.Affects = { hit, effect }
    local cfg = C.SkillConfig()
    cfg.Duration = 0
    cfg.CD = 0
    cfg.Actions = { action }
    return cfg, action, hit, effect
  end
)";

class SkillLuaTest : public HostFixture {
 protected:
  // The prelude leaves C and Strike as Lua globals, so each script of a test can use them without
  // declaring them.
  void SetUp() override {
    StartHost();
    Run(kPrelude);
  }
  // The message of the error `code` raises, or "" when it raises none.
  std::string ErrorOf(const std::string& code) {
    // The code is pasted into a function run by pcall, so its locals end with the call, while
    // globals set by earlier scripts are visible to it.
    return Run("local ok, err = pcall(function() " + code +
               " end)\n"
               "return ok and '' or tostring(err)")
        .at(0)
        .As<std::string>();
  }
};

TEST_F(SkillLuaTest, ConfigurationsStartWithTheirDefaultsAndEnumerationsAsNumbers) {
  // The values set here are the ends of the accepted ranges: 0 for Type, 17 for TriggerType and 4
  // for TargetType. The next number beyond them is refused in BadValuesAreRefusedAndChangeNothing.
  Run(R"(
    local cfg = C.SkillConfig()
    assert(cfg.Type == 1 and cfg.TriggerType == 1, "kinds")
    assert(cfg.Duration == -1 and cfg.CD == 10 and cfg.ActiveCount == -1, "numbers")
    assert(cfg.AnimationName == nil and cfg.Actions == nil, "nulls")
    cfg.Type = 0
    cfg.TriggerType = 17
    assert(cfg.Type == 0 and cfg.TriggerType == 17, "set")

    local e = C.SkillConfig.EffectConfig()
    assert(e.Asset == nil and e.Druation == 0 and e.TargetType == 0 and e.args == nil, "effect")
    e.TargetType = 4
    assert(e.TargetType == 4)
    local action = C.SkillConfig.ActionConfig()
    assert(action.ActionName == nil and action.Time == 0 and action.Affects == nil, "action")
    assert(C.SkillConfig.AffectConfig_Damage():GetAffectType() == 1, "damage type")
    assert(C.SkillConfig.AffectConfig_Effect():GetAffectType() == 9, "effect type")
    assert(C.SkillConfig.TriggerConfig_EnterBattle() ~= nil, "trigger")
  )");
}

TEST_F(SkillLuaTest, AScriptDrivesACastOverItsSharedConfiguration) {
  // The action is due at 0.5. The first 0.25 does not reach it, and the second brings Duration to
  // exactly 0.5 and runs it. The hit is logged, and the effect with duration -1 goes to the active
  // list at time 0 and is finished by the next UpdateAffect. Stopping sets CD to the configured 0;
  // Reset sets it to -1.
  Run(R"(
    local cfg, action, hit, effect = Strike(0.5, 3, -1)
    assert(cfg.Actions[1] == action and action.Affects[1] == hit, "the same objects come back")
    skill = C.Skill(cfg)
    assert(skill.mConfig == cfg)
    assert(skill:IsReady() and skill:StartSkill() and not skill:IsReady())
    assert(skill.IsCasting and skill.ActiveCount == 1 and skill.Duration == 0)
    skill:Update(0.25)
    -- Changed after the skill was made: the skill sees it.
    hit.Damage = 4
    skill:UpdateSkill(0.25)
    assert(skill.Duration == 0.5)
    local active = skill.mActiveAffects
    assert(#active == 1, "one persistent effect")
    assert(active[1].mCfg == effect and active[1].mTime == 0, "the effect affect")
    skill:UpdateAffect(0.25)
    assert(#skill.mActiveAffects == 0, "finished")
    skill:StopSkillCast()
    assert(not skill.IsCasting and skill.CD == 0 and skill.Duration == 0)
    skill:Reset()
    assert(skill.ActiveCount == 0 and skill.CD == -1)
  )");
  // The damage was changed from 3 to 4 between the start of the cast and the action, so the log
  // shows that the configuration is read when the affect runs and is not copied earlier.
  EXPECT_TRUE(log_.Has(LogLevel::Debug, "Damage:4"));
  EXPECT_FALSE(log_.Contains("Damage:3"));
}

TEST_F(SkillLuaTest, PooledAffectsComeFromCreateAndGoBackThroughDelete) {
  // The two globals serve the errors below: stale still refers to an affect already given back,
  // and mine to one built by its constructor and so unknown to the pool. The effect has duration
  // 1, so the first update of 0.5 answers false and the second, reaching 1, answers true.
  Run(R"(
    local cfg, action, hit, effect = Strike(0, 2, 1)
    assert(C.SkillAffect.Create(effect) == nil, "only damage is created")
    local a = C.SkillAffect.Create(hit)
    assert(a.mCfg == hit and a:IsPersistent() == false, "a damage affect")
    a:Run()
    C.SkillAffect.Delete(a)
    stale = a

    local own = C.SkillAffect_Effect()
    own:Init(effect)
    own:Run()
    assert(own:IsPersistent() == false and own:Update(0.5) == false and own:Update(0.5) == true)
    mine = own
  )");
  EXPECT_TRUE(log_.Has(LogLevel::Debug, "Damage:2"));
  EXPECT_THAT(ErrorOf("C.SkillAffect.Delete(stale)"), HasSubstr("has been released already."));
  EXPECT_THAT(ErrorOf("C.SkillAffect.Delete(mine)"),
              HasSubstr("was not acquired from the reference pool."));
  EXPECT_THAT(ErrorOf("C.SkillAffect.Delete(nil)"), HasSubstr("no affect to delete."));
  EXPECT_THAT(ErrorOf("C.SkillAffect_Damage():Run()"),
              HasSubstr("SkillAffect_Damage has no configuration (Init it)."));
  // The action time is 0, so StartSkill already runs the action and the effect is in the active
  // list without an Update. Deleting it there would return to the pool an object the skill still
  // uses, which is why it is refused.
  EXPECT_THAT(ErrorOf(R"(
    local cfg = Strike(0, 1, -1)
    local s = C.Skill(cfg)
    s:StartSkill()
    C.SkillAffect.Delete(s.mActiveAffects[1]))"),
              HasSubstr("the affect is still active in a skill."));
}

TEST_F(SkillLuaTest, BadValuesAreRefusedAndChangeNothing) {
  // The extra parentheses around Strike cut its four results down to the first, so Skill gets the
  // configuration alone.
  Run(R"(
    cfg = C.SkillConfig()
    effect = C.SkillConfig.EffectConfig()
    skill = C.Skill((Strike(1, 1, 0)))
  )");
  struct Case {
    const char* code;
    const char* message;
  };
  // The numeric cases lie just outside their ranges, and 0.5 is refused because it is not an
  // integer. A Skill can be built on a configuration without Actions; the error comes only at
  // StartSkill.
  const Case cases[] = {
      {"cfg.Type = 2", "SkillType has no value 2 (0 to 1)."},
      {"cfg.TriggerType = 18", "SkillTriggerType has no value 18 (0 to 17)."},
      {"cfg.TriggerType = -1", "SkillTriggerType has no value -1 (0 to 17)."},
      {"effect.TargetType = 5", "SkillTargetType has no value 5 (0 to 4)."},
      {"cfg.Type = 0.5", "integer"},
      {"cfg.Actions = { C.SkillConfig.AffectConfig_Damage() }", "ActionConfig"},
      {"C.SkillConfig.AffectConfig()", "AffectConfig"},
      {"C.SkillConfig.TriggerConfig()", "TriggerConfig"},
      {"C.Skill(nil)", "a Skill needs a SkillConfig."},
      {"C.Skill(C.SkillConfig()):StartSkill()",
       "the skill's SkillConfig has no Actions (an empty array is allowed)."},
      {"skill.mConfig = nil", "a Skill needs a SkillConfig."},
      {"skill.CD = 5", "CD"},
      {"C.SkillAffect.Create(nil)", "an affect needs an AffectConfig."},
  };
  // The cases share the globals made above, so an assignment that took effect in spite of its
  // error would still be visible to the final script.
  for (const Case& c : cases) EXPECT_THAT(ErrorOf(c.code), HasSubstr(c.message)) << c.code;
  // CD is 0 here, so the refused write of 5 left no trace, and mConfig still holds the
  // configuration after the attempt to set it to nil.
  Run(R"(
    assert(cfg.Type == 1 and cfg.TriggerType == 1 and cfg.Actions == nil, "config unchanged")
    assert(effect.TargetType == 0, "effect unchanged")
    assert(skill.mConfig ~= nil and skill.CD == 0, "skill unchanged")
  )");
}

}  // namespace
}  // namespace ruvo::testing
