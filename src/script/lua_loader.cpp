/*
 * Turns a module path into bytes and runs them through the Lua component. CallScript asks the
 * component for cached bytes first; on a miss LoadScript picks the file, reads and deciphers it,
 * and DoString hands the plain bytes back to the component before running them, so what is cached
 * is already deciphered. Both folder loaders and the update set read through ReadAllBytes, which
 * applies one size cap and one byte-order-mark rule. The class holds no state of its own: services
 * come from Game on each call.
 */
#include "script/lua_loader.h"

#include <filesystem>

#include "common/errors.h"
#include "core/regular_file.h"
#include "game/game.h"
#include "engine/engine.h"
#include "framework/service/base_component.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "script/crypt.h"
#include "script/lua_component.h"

namespace Ruvo {
namespace fs = std::filesystem;
using ruvo::framework::Log;

namespace {

// The Lua component's engine is preferred; the current engine serves callers that look for files
// before Game::Lua is set.
ruvo::engine::Application& App() {
  if (auto* lua = Game::Lua()) return lua->GetEngine().GetApplication();
  if (auto* engine = ruvo::engine::Engine::Current()) return engine->GetApplication();
  throw ruvo::InvalidOperationError("LuaLoader: no engine is running");
}

// Joining with an absolute path gives that path, which is how editor mode reaches Product/.
fs::path Join(const std::string& folder, const std::string& path) {
  return fs::path(folder) / fs::path(path);
}

// The error_code overload turns a missing or unreadable path into false instead of an exception,
// so the search can move on to the next folder.
bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool EditorResourceMode() {
  auto* base = Game::Base();
  return base != nullptr && base->EditorResourceMode();
}

}  // namespace

std::string LuaLoader::GetScriptPath(const std::string& relativePath) {
  const std::string relative = std::string(Game::LuaPath) + "/" + relativePath;
  // The editor path is absolute, so the persistent folder test in LoadScript already finds it and
  // the streaming folder adds nothing.
  if (EditorResourceMode()) return (fs::path(Game::EditorProductPath()) / (relative + ".lua")).string();
  return relative + Game::ABExt;
}

std::optional<Bytes> LuaLoader::LoadScript(const std::string& relativePath) {
  const std::string path = GetScriptPath(relativePath);
  Bytes bytes;
  // A resource update's current set comes before both folders.
  const auto* resource = Game::Resource();
  // An empty path stands for "no update set" and skips the first branch; editor mode forces it, so
  // the product folder is read directly.
  const fs::path updated =
      resource != nullptr && !EditorResourceMode() ? resource->CurrentUpdateSetPath() : fs::path();
  if (!updated.empty() && IsFile(updated / path)) {
    bytes = ReadAllBytes((updated / path).string());
  } else if (IsPersistentExist(path)) {
    bytes = LoadPersistent(path);
  } else if (IsStreamingExists(path)) {
    bytes = LoadStreamAsset(path);
  } else {
    Log::Warning("File not exit:{0}", path);
    return std::nullopt;
  }
  try {
    return std::move(Crypt::DecryptLuaScripts(bytes));
  } catch (const ruvo::CryptographicError& e) {
    // The cipher's own text says what failed; the module says which file to look at.
    throw ruvo::CryptographicError("cannot decipher script '" + relativePath + "' (" + path +
                                   "): " + e.what());
  }
}

ruvo::bind::LuaValue LuaLoader::CallScript(const std::string& relativePath) {
  ScriptRunStatus status;
  return CallScript(relativePath, status);
}

ruvo::bind::LuaValue LuaLoader::CallScript(const std::string& relativePath,
                                           ScriptRunStatus& status) {
  // The component is needed even for an uncached module, because DoString runs the bytes through
  // it.
  LuaComponent* lua = Game::Lua();
  if (lua == nullptr) throw ruvo::NullReferenceError("Game.Lua is not set");
  if (auto bytes = lua->GetScripts(relativePath)) {
    // These bytes came from the cache, so bAdd is false; the freshly loaded ones below pass true.
    return DoString(*bytes, relativePath, false, status);
  }
  if (auto bytes = LoadScript(relativePath)) return DoString(*bytes, relativePath, true, status);
  status = ScriptRunStatus::NotFound;
  return {};
}

ruvo::bind::LuaValue LuaLoader::DoString(const Bytes& script, const std::string& file, bool bAdd) {
  ScriptRunStatus status;
  return DoString(script, file, bAdd, status);
}

ruvo::bind::LuaValue LuaLoader::DoString(const Bytes& script, const std::string& file, bool bAdd,
                                         ScriptRunStatus& status) {
  LuaComponent* lua = Game::Lua();
  if (lua == nullptr) throw ruvo::NullReferenceError("Game.Lua is not set");
  // Adding comes before running, so a chunk that then fails has been added as well.
  if (bAdd) lua->AddScripts(file, script);
  try {
    auto result = lua->Run(script, file);
    status = ScriptRunStatus::Ran;
    return result;
  } catch (const ruvo::ScriptError& e) {
    Log::Error("DoString failed.{0}- {1}", file, e.what());
    // Only a ScriptError becomes Failed; other exceptions leave through the caller and status
    // keeps its earlier value.
    status = ScriptRunStatus::Failed;
    return {};
  }
}

bool LuaLoader::IsPersistentExist(const std::string& path) {
  return IsFile(Join(App().PersistentDataPath(), path));
}

Bytes LuaLoader::LoadPersistent(const std::string& path) {
  // Testing again here gives direct callers an error that names the path relative to the folder.
  if (!IsPersistentExist(path)) {
    throw ruvo::FileNotFoundError("Not exist PersistentData path: " + path);
  }
  return ReadAllBytes(Join(App().PersistentDataPath(), path).string());
}

bool LuaLoader::IsStreamingExists(const std::string& path) {
  return IsFile(Join(App().StreamingAssetsPath(), path));
}

Bytes LuaLoader::LoadStreamAsset(const std::string& path) {
  if (!IsStreamingExists(path)) {
    throw ruvo::FileNotFoundError("Not exist Streaming Assets path:" + path);
  }
  return ReadAllBytes(Join(App().StreamingAssetsPath(), path).string());
}

bool LuaLoader::IsDebugExist(const std::string& /*path*/) { return false; }

std::size_t LuaLoader::MaxReadBytes() {
  const auto* resource = Game::Resource();
  return resource != nullptr ? resource->MaxAssetBytes()
                             : ruvo::framework::ResourceComponent::kDefaultMaxAssetBytes;
}

Bytes LuaLoader::ReadAllBytes(const std::string& resPath) {
  Bytes bytes = ReadRegularFile(resPath, MaxReadBytes());
  // The size test comes first because a shorter file has no bytes[2]. A file of exactly these
  // three bytes comes back empty.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    Log::Info("检查到lua文件编码格式含有Bom,移除Bom -> {0}", resPath);
    bytes.erase(bytes.begin(), bytes.begin() + 3);
  }
  return bytes;
}

}  // namespace Ruvo
