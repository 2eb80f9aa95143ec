-- Checks shared by the Lua tests, loaded through the host's module loader:
--   local check = require("test_helpers")
--   check.eq(T.GetGCD(12, 18), 6, "GetGCD")
--   check.fails("handler is nil", timer.Add, timer, 0, 0, nil)
-- Failures are raised at the caller's line, so the message names the test file.
local M = {}

--- Fails unless `got` equals `want`; `what` names the value in the message.
function M.eq(got, want, what)
  if got ~= want then
    error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
  end
end

--- Fails unless `f(...)` raises an error whose text contains `text` (plain, not a pattern).
function M.fails(text, f, ...)
  local ok, err = pcall(f, ...)
  if ok then error("expected an error containing " .. text, 2) end
  if not tostring(err):find(text, 1, true) then
    error(string.format("expected an error containing %s, got: %s", text, tostring(err)), 2)
  end
end

return M
