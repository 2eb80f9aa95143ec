#pragma once
// What a skill needs of the fighter that casts it: the fighter it is aimed at, and a way for
// that fighter to take a skill's hit. A fighter implements this and gives itself to the skills
// it owns; a skill without an owner (one a script made) only reports its hits in the log.
//
// The owner outlives its skills (a fighter owns them). Main thread only.

namespace Ruvo::CombatLogic {

class SkillOwner {
 public:
  /// The living fighter this one is aimed at, or null when it has none.
  virtual SkillOwner* SkillTarget() = 0;
  /// Takes a skill's hit of `damage` hit points.
  virtual void TakeSkillDamage(float damage) = 0;

 protected:
  ~SkillOwner() = default;
};

}  // namespace Ruvo::CombatLogic
