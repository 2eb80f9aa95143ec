#pragma once
// The four enumerations of skills. They are data carried for the scripts (the host does not act
// on the kind of a skill, its trigger or its targets, only on the affect type when it runs an
// action); scripts pass them as their numbers, and a number outside an enumeration is refused.
#include <string>

#include "common/errors.h"

namespace Ruvo::CombatLogic {

/// Kind of skill.
enum class SkillType : int { Active = 0, Passive = 1 };

/// Whom a skill's effect is meant for.
enum class SkillTargetType : int { Self = 0, SelfTeam = 1, Friend = 2, Enemy = 3, All = 4 };

/// When a skill fires.
enum class SkillTriggerType : int {
  Ready = 0,
  EnterBattle = 1,
  BeforeHurtDead = 2,
  OnSelfDead = 3,
  OnFriendDead = 4,
  OnHitTargetDead = 5,
  OnTargetDead = 6,
  OnSelfRevive = 7,
  OnFriendRevive = 8,
  OnTargetRevive = 9,
  TriggerByAttack = 10,
  TriggerByKill = 11,
  TriggerByHit = 12,
  TriggerBySkillLimit = 13,
  TriggerByHurtValue = 14,
  TriggerByBuffBegin = 15,
  TriggerByBuffStop = 16,
  TriggerBySkillTriggered = 17,
};

/// What an affect does.
enum class SkillAffectType : int {
  Unknow = 0,
  Damage = 1,
  Recover = 2,
  Revive = 3,
  Summon = 4,
  TeleportMove = 5,
  PropertyBuff = 6,
  TagBuff = 7,
  UpdateBuff = 8,
  Effect = 9,
};

/// Name and highest value of each enumeration, for checking numbers that scripts pass.
template <class E>
struct SkillEnumInfo;
template <>
struct SkillEnumInfo<SkillType> {
  static constexpr const char* kName = "SkillType";
  static constexpr int kLast = 1;
};
template <>
struct SkillEnumInfo<SkillTargetType> {
  static constexpr const char* kName = "SkillTargetType";
  static constexpr int kLast = 4;
};
template <>
struct SkillEnumInfo<SkillTriggerType> {
  static constexpr const char* kName = "SkillTriggerType";
  static constexpr int kLast = 17;
};
template <>
struct SkillEnumInfo<SkillAffectType> {
  static constexpr const char* kName = "SkillAffectType";
  static constexpr int kLast = 9;
};

/// `value` as an E; an ArgumentOutOfRangeError naming the enumeration when E has no such value.
template <class E>
E ToSkillEnum(int value) {
  using Info = SkillEnumInfo<E>;
  if (value < 0 || value > Info::kLast) {
    throw ruvo::ArgumentOutOfRangeError(std::string(Info::kName) + " has no value " +
                                        std::to_string(value) + " (0 to " +
                                        std::to_string(Info::kLast) + ").");
  }
  return static_cast<E>(value);
}

}  // namespace Ruvo::CombatLogic
