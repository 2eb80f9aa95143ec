#pragma once
// The Lua binding: environments, value handles, conversions, callbacks and class registration.
// See lua_env.h, lua_value.h, table_reader.h, convert.h, script_callback.h and class_builder.h.
#include "script/bind/class_builder.h"
#include "script/bind/convert.h"
#include "script/bind/lua_env.h"
#include "script/bind/lua_value.h"
#include "script/bind/script_callback.h"
#include "script/bind/table_reader.h"
