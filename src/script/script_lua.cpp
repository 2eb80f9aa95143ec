/*
 * Registers the script host's C++ classes in a Lua environment and replaces the global print with
 * one that writes to the log. BindScriptHost is the single entry and calls one binding function
 * per group of classes; each chains its registrations on a bind::Class under the name that scripts
 * use. Plain functions are bound by pointer, while lambdas stand where an overload must be chosen,
 * a default argument filled in or ownership changed. Nothing is kept here after registration, so a
 * change to a name string changes what scripts can call.
 */
#include "script/script_lua.h"

#include <string>

#include "framework/log/log.h"
#include "script/android_utility.h"
#include "script/bind/bind.h"
#include "script/crypt.h"
#include "script/framework_services_lua.h"
#include "script/lua_call_static.h"
#include "script/lua_component.h"
#include "script/lua_send_event_args.h"
#include "script/lua_loader.h"
#include "script/lua_memory_leak_checker_helper.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using bind::LuaValue;

namespace {

// The lambdas that take Bytes by value give each cipher call a named buffer of its own, so work
// done in place on it never reaches the caller's data. The two passwords are bound with a getter
// and a setter, so scripts can replace them while the program runs.
void BindCrypt(bind::LuaEnv& env) {
  // Script strings are bytes, so both AESEncrypt forms arrive as strings; the byte form is the
  // one that loses nothing.
  bind::Class<Crypt>(env, "Ruvo.Crypt")
      .StaticProperty("NetMsgPassWord", &Crypt::NetMsgPassWord, &Crypt::SetNetMsgPassWord)
      .StaticProperty("ABPassWord", &Crypt::ABPassWord, &Crypt::SetABPassWord)
      .StaticField("LuaHeadName", &Crypt::LuaHeadName)
      .StaticFunction("AESEncrypt", [](const Bytes& data, const std::string& password) {
        // Naming the argument types picks one overload, which a bare &Crypt::AESEncrypt could not
        // do.
        return Crypt::AESEncrypt(data, password);
      })
      .StaticFunction("AESDecrypt", &Crypt::AESDecrypt)
      .StaticFunction("EnMD5", &Crypt::EnMD5)
      .StaticFunction("EncryptLuaScripts", [](Bytes b) { return Crypt::EncryptLuaScripts(b); })
      .StaticFunction("DecryptLuaScripts", [](Bytes b) { return Crypt::DecryptLuaScripts(b); })
      .StaticFunction("EncryptLuaScripts2", [](Bytes b) { return Crypt::EncryptLuaScripts2(b); })
      .StaticFunction("DecryptLuaScripts2", [](Bytes b) { return Crypt::DecryptLuaScripts2(b); })
      .StaticFunction("EncryptLuaScriptsStr", &Crypt::EncryptLuaScriptsStr)
      .StaticFunction("DecryptLuaScriptsStr", &Crypt::DecryptLuaScriptsStr)
      .StaticFunction("TextEncrypt2",
                      [](Bytes b, const std::string& key) { return Crypt::TextEncrypt2(b, key); })
      .StaticFunction("TextDecrypt2",
                      [](Bytes b, const std::string& key) { return Crypt::TextDecrypt2(b, key); });
}

// The overloads with a ScriptRunStatus are not offered. A script calling CallScript gets nil for a
// missing module, for a failed one and for a chunk without a result; only the log tells them
// apart.
void BindLoader(bind::LuaEnv& env) {
  bind::Class<LuaLoader>(env, "Ruvo.LuaLoader")
      .StaticFunction("LoadScript", [](const std::string& path) { return LuaLoader::LoadScript(path); })
      .StaticFunction("CallScript",
                      [](const std::string& path) { return LuaLoader::CallScript(path); })
      .StaticFunction("DoString", bind::Overloads(
                                      [](const Bytes& script) { return LuaLoader::DoString(script); },
                                      [](const Bytes& script, const std::string& file) {
                                        // A function pointer carries no default arguments, so each
                                        // argument count has its own lambda. With one argument the
                                        // chunk is named "code" and added to the cache under that
                                        // name; with two it is added under `file`.
                                        return LuaLoader::DoString(script, file);
                                      },
                                      [](const Bytes& script, const std::string& file, bool add) {
                                        // Passing false as the third argument is the one way for a
                                        // script to run bytes here without adding them to the
                                        // cache.
                                        return LuaLoader::DoString(script, file, add);
                                      }))
      .StaticFunction("IsPersistentExist", &LuaLoader::IsPersistentExist)
      .StaticFunction("LoadPersistent", &LuaLoader::LoadPersistent)
      .StaticFunction("IsStreamingExists", &LuaLoader::IsStreamingExists)
      .StaticFunction("LoadStreamAsset", &LuaLoader::LoadStreamAsset)
      .StaticFunction("IsDebugExist", &LuaLoader::IsDebugExist)
      .StaticFunction("ReadAllBytes", &LuaLoader::ReadAllBytes);

  bind::Class<AndroidUtility>(env, "Ruvo.AndroidUtility")
      .StaticFunction("IsAssetExists", &AndroidUtility::IsAssetExists)
      .StaticFunction("GetAssetString", &AndroidUtility::GetAssetString)
      .StaticFunction("GetAssetBytes", &AndroidUtility::GetAssetBytes);

  using Leak = LuaMemoryLeakCheckerHelper;
  // This name has no "Ruvo." prefix, unlike the others in this function. The last two entries are
  // C++ functions, but scripts read them as properties without a call.
  bind::Class<Leak>(env, "LuaMemoryLeakCheckerHelper")
      .StaticFunction("StartMemoryLeakCheck", &Leak::StartMemoryLeakCheck)
      .StaticFunction("MemoryLeakCheck", &Leak::MemoryLeakCheck)
      .StaticFunction("MemoryLeakReport", &Leak::MemoryLeakReport)
      .StaticFunction("StopMemoryLeakCheck", &Leak::StopMemoryLeakCheck)
      .StaticProperty("PotentialLeakCount", &Leak::PotentialLeakCount)
      .StaticProperty("MemoryTableString", &Leak::MemoryTableString);
}

void BindLuaComponent(bind::LuaEnv& env) {
  bind::Class<LuaComponent>(env, "Ruvo.LuaComponent")
      .Field("m_LastOperationElapse", &LuaComponent::m_LastOperationElapse)
      .Field("m_UnloadUnusedAssetsInterval", &LuaComponent::m_UnloadUnusedAssetsInterval)
      .Method("Initialize", [](LuaComponent& self) { self.Initialize(); })
      .Method("StartLua", &LuaComponent::StartLua)
      .Method("GetScripts", &LuaComponent::GetScripts)
      .Method("AddScripts", &LuaComponent::AddScripts)
      .Method("removeScripts", &LuaComponent::removeScripts)
      .Method("HotReLoad", &LuaComponent::HotReLoad)
      .Method("DoString", bind::Overloads(
                              [](LuaComponent& self, const std::string& code) {
                                // The chunk name is left to the component here; the second form
                                // passes the script's own.
                                return self.DoString(code);
                              },
                              [](LuaComponent& self, const std::string& code,
                                 const std::string& file) { return self.DoString(code, file); }))
      .Method("Subscribe", &LuaComponent::Subscribe)
      .Method("UnSubscribe", &LuaComponent::UnSubscribe)
      .Method("Fire", &LuaComponent::Fire);
}

void BindEvents(bind::LuaEnv& env) {
  bind::Class<LuaCallStatic>(env, "Ruvo.LuaCallStatic")
      .StaticFunction("AddEvent", &LuaCallStatic::AddEvent)
      .StaticFunction("RemoveEvent", &LuaCallStatic::RemoveEvent)
      .StaticFunction("FireEvent", &LuaCallStatic::FireEvent);
  // EventId and Id belong to the record type in the event system, while EventType is the number
  // that the script passed to Create. A script that calls Clear sees EventType -1 and a nil
  // UserData afterwards.
  bind::Class<LuaSendEventArgs>(env, "Ruvo.LuaSendEventArgs")
      // The script owns what it creates: the record goes back to the pool when it is dropped.
      .StaticFunction("Create",
                      [](std::int32_t eventtype, LuaValue param) {
                        // CreateOwned returns a shared_ptr whose deleter gives the record back to
                        // the pool. LuaSendEventArgs::Create returns a raw pointer that its taker
                        // must return, which a script dropping a reference would not do.
                        return LuaSendEventArgs::CreateOwned(eventtype, std::move(param));
                      })
      .Constant("EventId", LuaSendEventArgs::EventId())
      .Property("Id", [](const LuaSendEventArgs& e) { return e.Id(); })
      .Property("EventType", &LuaSendEventArgs::EventType)
      .Property("UserData", &LuaSendEventArgs::UserData)
      .Method("Clear", &LuaSendEventArgs::Clear);
}

// Scripts' print goes to the log, so it reaches the console and the log file alike. No C++
// object is alive while Lua may raise (a __tostring error), and nothing throws past Lua.
int LogPrint(lua_State* L) {
  // The count is taken before the buffer is set up, because luaL_Buffer may keep pieces of its own
  // on the stack above the arguments.
  const int n = lua_gettop(L);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1; i <= n; ++i) {
    // Tabs go between values and not after the last: print(1, "a") gives "1", a tab, "a".
    if (i > 1) luaL_addchar(&buffer, '\t');
    // luaL_tolstring honours __tostring and pushes its result; luaL_addvalue takes it off again,
    // which keeps the stack balanced for the buffer.
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  std::size_t length = 0;
  // The string stays on the stack until the function returns, so `text` remains valid while it is
  // logged. The length keeps embedded zero bytes from cutting the line short.
  const char* text = lua_tolstring(L, -1, &length);
  try {
    // The text goes in as an argument and not as the format, so braces printed by a script are not
    // read as placeholders.
    ruvo::framework::Log::Info("{0}", std::string_view(text, length));
  } catch (...) {
    // A log that cannot write must not take the script down with it.
  }
  return 0;
}

}  // namespace

void BindScriptHost(bind::LuaEnv& env) {
  // Setting the global replaces a print that is already there, so load the standard library before
  // this call or it would put its own back.
  lua_register(env.State(), "print", &LogPrint);
  BindCrypt(env);
  BindLoader(env);
  BindLuaComponent(env);
  BindEvents(env);
  BindFrameworkServices(env);
}

}  // namespace Ruvo
