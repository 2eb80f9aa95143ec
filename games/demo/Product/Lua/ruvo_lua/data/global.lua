-- The global values: one row per index, its value in the field Value.
return {
  [1] = { Name = "MaxStar", Value = 9 },
  [2] = { Name = "StartGold", Value = 100 },
  [3] = { Name = "MergeGold", Value = 10 },
}
