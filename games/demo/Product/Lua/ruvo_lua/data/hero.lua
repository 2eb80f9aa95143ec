-- Data table "hero": one row per hero config id. ArmType: 1 Jinzhan (melee), 2 Gongjian
-- (ranged), 3 Mofa (magic, fights in melee range).
return {
  [1] = { Asset = "Hero_Jinzhan", ArmType = 1, Speed = 2.2, Attack = 30, AttackRange = 1.5, AttackSpeed = 1.1, HP = 600, AttackTime = 0 },
  [2] = { Asset = "Hero_Gongjian", ArmType = 2, Speed = 2.0, Attack = 24, AttackRange = 7, AttackSpeed = 0.9, HP = 420, AttackTime = 0.6 },
  [3] = { Asset = "Hero_Mofa", ArmType = 3, Speed = 1.8, Attack = 36, AttackRange = 2, AttackSpeed = 0.7, HP = 380, AttackTime = 0 },
}
