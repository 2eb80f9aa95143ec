-- The script host as scripts see it: the registry, the cipher, the loader and the cache.
local lua = Ruvo.Game.Lua
assert(lua ~= nil, "Game.Lua is set once the entry component started")

-- DoString: nothing, one value, several values, an error's text.
assert(lua:DoString("local x = 1") == nil)
assert(lua:DoString("return 3") == 3)
local several = lua:DoString("return 'a', 'b', 'c'")
assert(type(several) == "table" and #several == 3 and several[3] == "c")
local err = lua:DoString("return +", "broken_chunk")
assert(type(err) == "string" and err:find("broken_chunk"), tostring(err))

-- The cipher: script files round trip, plain data passes through, the tag marks enciphered.
local plain = "print('hello')"
local sealed = Ruvo.Crypt.EncryptLuaScripts(plain)
assert(#sealed == 9 + 16 and sealed:sub(1, 9) == Ruvo.Crypt.LuaHeadName)
assert(Ruvo.Crypt.DecryptLuaScripts(sealed) == plain)
assert(Ruvo.Crypt.DecryptLuaScripts(plain) == plain)
assert(Ruvo.Crypt.EnMD5("") == "D41D8CD98F00B204E9800998ECF8427E")
local ok, msg = pcall(Ruvo.Crypt.AESDecrypt, "not sixteen", Ruvo.Crypt.ABPassWord)
assert(not ok and msg, "a partial block is a cipher error")

-- Cached scripts run through the module loader, by module path.
lua:AddScripts("tests/answer", "return { value = 42 }")
assert(require("tests.answer").value == 42)
assert(Ruvo.LuaLoader.DoString("return ...", "chunk", false) == nil)

-- Wrong calls are clear script errors that name the member.
local ok2, msg2 = pcall(function() return lua:HotReLoad() end)
assert(not ok2 and tostring(msg2):find("HotReLoad"), tostring(msg2))
local ok3, msg3 = pcall(function() return Ruvo.Crypt.NoSuchMember() end)
assert(not ok3, "an unknown member is an error")

-- The leak checker is inert.
assert(LuaMemoryLeakCheckerHelper.MemoryLeakReport() == "null")
assert(LuaMemoryLeakCheckerHelper.PotentialLeakCount == 0)

Ruvo.Game.Quit()
