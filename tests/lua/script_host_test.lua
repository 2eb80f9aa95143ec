-- The script host as scripts see it: the registry, the cipher, the loader and the cache.
local lua = Ruvo.Game.Lua
local fails = require("test_helpers").fails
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
fails("16-byte blocks", Ruvo.Crypt.AESDecrypt, "not sixteen", Ruvo.Crypt.ABPassWord)

-- Cached scripts run through the module loader, by module path.
lua:AddScripts("tests/answer", "return { value = 42 }")
assert(require("tests.answer").value == 42)
assert(Ruvo.LuaLoader.DoString("return ...", "chunk", false) == nil)

-- Wrong calls are clear script errors that name the member.
fails("HotReLoad", function() return lua:HotReLoad() end)
fails("no member 'NoSuchMember'", function() return Ruvo.Crypt.NoSuchMember() end)

-- The leak checker is inert.
assert(LuaMemoryLeakCheckerHelper.MemoryLeakReport() == "null")
assert(LuaMemoryLeakCheckerHelper.PotentialLeakCount == 0)

Ruvo.Game.Quit()
