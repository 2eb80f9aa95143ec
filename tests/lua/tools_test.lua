-- The utility library as scripts see it: text, numbers, bits, hashing, time, system helpers
-- and the errors of bad calls.
local T = Ruvo.Tools

local check = require("test_helpers")
local eq, fails = check.eq, check.fails

-- Text.
for _, c in ipairs({ { 10000, "10000" }, { 10001, "1万" }, { 1000001, "1百万" },
                     { 100000001, "1亿" }, { -5000000, "-5000000" } }) do
  eq(T.HumanizeNumber(c[1]), c[2], "HumanizeNumber " .. c[1])
end
eq(T.HumanizeTimeString(90061), "1天1小时1分钟1秒", "HumanizeTimeString")
eq(T.HumanizeTimeString(0), "", "HumanizeTimeString 0")
eq(T.NumberFormatTo3(1234567, ","), "1,234,567", "NumberFormatTo3")
eq(T.NumberFormatTo3(0, ","), "", "NumberFormatTo3 0")
eq(T.ToTitleCase("hELLO"), "Hello", "ToTitleCase")
eq(T.ToSentenceCase("PlayerHP"), "player_hP", "ToSentenceCase")
fails("empty", T.ToTitleCase, "")
eq(T.IsNumber("٠١٢3"), true, "IsNumber with Arabic-Indic digits")
eq(T.IsNumber("12a"), false, "IsNumber of a word")
eq(T.IsNumber(nil), false, "IsNumber of nil is the null text")
eq(T.IsContains("1|22|3", "22", "|"), true, "IsContains")
eq(T.IsContains("1、22", "22", "、"), true, "IsContains with a multi-byte separator")
eq(T.IsContains("122", "22", "|"), false, "IsContains of a part of a piece")
eq(T.IsContains(nil, "1", "|"), false, "IsContains of nil")
fails("one-character string", T.IsContains, "1|2", "1", "||")
fails("one-character string", T.IsContains, "1|2", "1", "")
fails("one-character string", T.IsContains, "1|2", "1", "\xff")
local groups = T.Match("hero_12", "([a-z]+)_(\\d+)")
assert(type(groups) == "table" and #groups == 2, "Match gives one slot per group")
eq(groups[1], "hero", "Match group 1")
eq(groups[2], "12", "Match group 2")
eq(T.Match("hero", "hero"), nil, "Match without groups")
eq(T.Match("zzz", "(a)(b)")[2], "", "a failed match leaves empty slots")
fails("pattern", T.Match, "x", "(")
eq(T.FormatToAssetUrl(" a\\b//c "), "a/b/c", "FormatToAssetUrl")

-- Numbers and randomness.
eq(T.GetNearestPower2(1025), 2048, "GetNearestPower2")
eq(T.GetNearestPower2(0), 0, "GetNearestPower2 0")
eq(T.CheckPow2(1 << 30), true, "CheckPow2 2^30")
eq(T.CheckPow2(6), false, "CheckPow2 6")
eq(T.GetGCD(12, 18), 6, "GetGCD")
eq(T.GetGCD(-4, 6), 6, "GetGCD negative")
eq(T.IntLerp(3, 1), 2, "IntLerp down")
eq(T.IntLerp(3, 3), 3, "IntLerp equal")
for _ = 1, 200 do
  assert(T.Probability(0) == false, "Probability(byte 0) is never true")
  assert(T.Probability(100) == true, "Probability(byte 100) is always true")
  assert(T.Probability(100.0) == true, "Probability(float 100) is always true")
  assert(T.Probability(-0.5) == false, "Probability(float -0.5) is never true")
end
fails("Probability", T.Probability, "half")

-- Bits.
eq(T.MakeDword(1, 2), 65538, "MakeDword")
eq(T.LoWord(0x12345678), 0x5678, "LoWord")
eq(T.HiWord(0x12345678), 0x1234, "HiWord")
local long = T.MakeLong(0x80000001, 7)
eq(long, math.mininteger + (1 << 32) + 7, "MakeLong keeps all 64 bits")
eq(T.HiInt(long), 0x80000001, "HiInt")
eq(T.LowInt(long), 7, "LowInt")
eq(T.HiInt(0xFFFFFFFFFFFFFFFF), 0xFFFFFFFF, "HiInt of all ones")
eq(T.BitNot(0), -1, "BitNot")
eq(T.BitAnd(12, 10), 8, "BitAnd")
eq(T.BitOr(12, 10), 14, "BitOr")
eq(T.BitXor(12, 10), 6, "BitXor")
eq(T.BitLShift(1, 33), 2, "BitLShift counts modulo 32")
eq(T.BitRShift(-8, 1), -4, "BitRShift copies the sign")
fails("BitAnd", T.BitAnd, 0xFFFFFFFF, 1)
fails("LoWord", T.LoWord, -1)

-- Hashing.
eq(T.MD5_Stream(""), "D41D8CD98F00B204E9800998ECF8427E", "MD5_Stream empty")
eq(T.MD5_Stream("abc"), "900150983CD24FB0D6963F7D28E17F72", "MD5_Stream abc")
eq(T.MD5_Stream("a\0b"), "70350F6027BCE3713F6B76473084309B", "MD5_Stream with a zero byte")
local digest = T.MD5_bytes("hero")
eq(#digest, 16, "MD5_bytes length")
local hex = digest:gsub(".", function(c) return string.format("%02X", c:byte()) end)
eq(T.MD5_16bit("hero"), hex:sub(9, 24), "MD5_16bit is the middle of the digest")
local path = os.tmpname()
local file = assert(io.open(path, "wb"))
file:write("abc")
file:close()
eq(T.MD5_File(path), "900150983CD24FB0D6963F7D28E17F72", "MD5_File")
local folder = path:match("^(.*)/[^/]*$")
eq(T.HasWriteAccessToFolder(folder), true, "HasWriteAccessToFolder of the temporary folder")
os.remove(path)
assert(T.MD5_File(path):find("Could not find file", 1, true), "MD5_File of a missing file")
eq(T.HasWriteAccessToFolder(path), false, "HasWriteAccessToFolder of a missing folder")

-- Time: dates are milliseconds from 1970-01-01.
eq(T.GetDateTimeByUtcMilliseconds(1000, 8), 1000 + 8 * 3600000, "GetDateTimeByUtcMilliseconds")
eq(T.GetDateTimeByUtcSeconds(1.0005, -1), 1001 - 3600000, "GetDateTimeByUtcSeconds rounds")
eq(T.GetUtcSeconds(T.GetDateTimeByUtcMilliseconds(1500, 0)), 1.5, "GetUtcSeconds of a date")
eq(T.GetUtcMilliseconds(86400000), 86400000.0, "GetUtcMilliseconds of a date")
local now = T.GetUtcMilliseconds()
local origin = now - (2 * 3600 + 5 * 60) * 1000 - 500
eq(T.GetDeltaMinutes(origin), 5, "GetDeltaMinutes")
eq(T.GetDeltaHours(origin), 2, "GetDeltaHours")
eq(T.GetDeltaDay(now - 3 * 86400000 - 500), 3, "GetDeltaDay")
local day = T.GetUtcDay()
assert(day == now // 86400000 or day == now // 86400000 + 1, "GetUtcDay")
assert(math.abs(T.GetUtcSeconds() * 1000 - now) < 60000, "GetUtcSeconds follows the clock")
fails("date", T.GetDeltaDay, 1e300)
fails("date", T.GetDeltaDay, 0 / 0)
fails("date", T.GetDeltaDay, "today")
fails("9999", T.GetDateTimeByUtcMilliseconds, 1 << 62, 0)
fails("GetDateTimeByUtcMilliseconds", T.GetDateTimeByUtcMilliseconds, 1.5, 0)

-- System.
T.HandheldVibrate()
assert(type(T.IsWifi()) == "boolean", "IsWifi")
eq(T.GetIpAddressFromIpHostEntry({ AddressList = { "::1", "10.0.0.7" } }), "10.0.0.7",
   "GetIpAddressFromIpHostEntry takes the first IPv4")
eq(T.GetIpAddressFromIpHostEntry({ HostName = "x" }), nil, "a host entry without addresses")
fails("nil", T.GetIpAddressFromIpHostEntry, nil)
fails("AddressList", T.GetIpAddressFromIpHostEntry, { AddressList = 5 })
local literal
T.GetIpAddress("::1", function(address) literal = address end)
eq(literal, "::1", "an address literal is delivered at once")
fails("callback", T.GetIpAddress, "localhost", nil)
fails("GetIpAddress", T.GetIpAddress, "localhost")

-- Bad calls name the member.
fails("HumanizeNumber", T.HumanizeNumber, 2 ^ 40)
fails("HumanizeNumber", T.HumanizeNumber, "x")
fails("NumberFormatTo3", T.NumberFormatTo3, 1)
fails("no member 'Split'", function() return T.Split("a|b") end)  -- generic helpers are host-only

-- A name is looked up off the main thread; its address arrives in a later frame.
local resolved = false
T.GetIpAddress("localhost", function(address)
  assert(address == "127.0.0.1" or address == "::1", tostring(address))
  resolved = true
  Ruvo.Game.Quit()
end)
assert(not resolved, "a lookup reports in a later frame, not during the call")
