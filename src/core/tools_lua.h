#pragma once
// Offers the utility library Tools to scripts as `Ruvo.Tools`.
//
// Script forms of the host's values:
// - a "char" argument (IsContains's separator) is a string of exactly one Unicode character;
// - a date is a number: milliseconds, with fraction, from 1970-01-01 00:00:00 (the value
//   GetUtcMilliseconds gives), valid from 0001-01-01 to 9999-12-31;
// - 64-bit unsigned values (MakeLong, HiInt, LowInt) are Lua integers holding the same 64 bits,
//   so values from 2^63 up read as negative, as Lua's own 0xFFFFFFFFFFFFFFFF does;
// - MD5_Stream takes the stream's content as a string;
// - a host entry (GetIpAddressFromIpHostEntry) is a table {HostName=, Aliases={}, AddressList={}}
//   of which AddressList is read;
// - GetIpAddress calls the script function with the address text (nil when there is none) on
//   the main thread;
// - a scene object may be given as its Ruvo.Engine.GameObject or its Ruvo.Engine.Transform,
//   whichever the script holds; nil raises the helper's error;
// - out values come back after the result: LineIntersectionPoint(ps1, pe1, ps2, pe2) returns
//   ok, point; WorldToUILocalPoint(x, y, z, worldCamera, uiCamera, parent) returns ok, ox, oy;
//   V3_MoveTowards(x, y, z, step, dx, dy, dz, precision) returns ok, fx, fy, fz;
// - PhysicsRaycast and PhysicsRaycastMask call the script function (if given) with the
//   Ruvo.Engine.RaycastHit; GetSmartNpcPoints and GetParallelPoints return sequences of
//   {x=, y=, z=}.
// Closing an environment drops every name lookup still running (Tools::CancelIpAddressLookups),
// so no callback outlives the scripts that gave it.
#include "script/bind/lua_env.h"

namespace Ruvo {

/// Registers Tools with its script operations (the generic host helpers are left out).
void BindTools(ruvo::bind::LuaEnv& env);

}  // namespace Ruvo
