-- Data table "passlevel": one row per battle level. Asset is the level's model, a bare name
-- shown from Assets/BundleResources/Prefabs/<Asset>.prefab, which holds the level's camera;
-- BoardSize.x the pitch of a grid cell; LeftPos and RightPos the cell (0, 0) of the player's and
-- the enemy's grid (the player's rows run towards -z, the enemy's towards +z); ChessSize the grid
-- of both sides, x rows by y columns.
return {
  [1] = {
    Asset = "Level_1",
    BoardSize = { x = 1.5, y = 1.5 },
    LeftPos = { x = -3, y = 0, z = -1.5 },
    RightPos = { x = -3, y = 0, z = 1.5 },
    ChessSize = { x = 3, y = 5 },
  },
  [2] = {
    Asset = "Level_2",
    BoardSize = { x = 1.2, y = 1.2 },
    LeftPos = { x = -3, y = 0, z = -1.2 },
    RightPos = { x = -3, y = 0, z = 1.2 },
    ChessSize = { x = 4, y = 6 },
  },
}
