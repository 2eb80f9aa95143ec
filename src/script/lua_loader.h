#pragma once
// Turns a module path ("ruvo_lua/main") into a file, finds it in the persistent data folder or
// the packaged folder, reads it, deciphers it and runs it.
#include <cstddef>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "script/bind/lua_value.h"

namespace Ruvo {

/// How a module run through the loader ended.
enum class ScriptRunStatus { Ran, NotFound, Failed };

class LuaLoader {
 public:
  LuaLoader() = delete;

  /// Finds, reads and deciphers the file of a module path; nothing when it is in neither folder.
  /// A file that does not decipher raises CryptographicError naming the module.
  static std::optional<Bytes> LoadScript(const std::string& relativePath);
  /// Loads a module path through the script cache and runs it; the chunk's result (see DoString).
  static ruvo::bind::LuaValue CallScript(const std::string& relativePath);
  /// CallScript that also tells whether the module was found and ran without error.
  static ruvo::bind::LuaValue CallScript(const std::string& relativePath, ScriptRunStatus& status);
  /// Runs script bytes under the chunk name `file`, caching them first when `bAdd`. Returns
  /// nil for no result, the value for one, a sequence for several; nil and an error log when
  /// the chunk fails.
  static ruvo::bind::LuaValue DoString(const Bytes& script, const std::string& file = "code",
                                       bool bAdd = true);
  /// DoString that also tells whether the chunk ran without error.
  static ruvo::bind::LuaValue DoString(const Bytes& script, const std::string& file, bool bAdd,
                                       ScriptRunStatus& status);

  /// Whether a file exists at the persistent data folder joined with `path`.
  static bool IsPersistentExist(const std::string& path);
  /// The bytes of that file; FileNotFoundError "Not exist PersistentData path: ..." otherwise.
  static Bytes LoadPersistent(const std::string& path);
  /// Whether a file exists at the packaged folder joined with `path`.
  static bool IsStreamingExists(const std::string& path);
  /// The bytes of that file; FileNotFoundError "Not exist Streaming Assets path:..." otherwise.
  static Bytes LoadStreamAsset(const std::string& path);
  /// Always false: there is no debug script folder.
  static bool IsDebugExist(const std::string& path);
  /// The whole file without a leading UTF-8 byte-order mark. Only a regular file of at most
  /// MaxReadBytes is read; anything else is an error naming the file (see ReadRegularFile).
  static Bytes ReadAllBytes(const std::string& resPath);
  /// The cap on a file the loader reads: the resource service's asset cap, or its default
  /// when there is no resource service.
  static std::size_t MaxReadBytes();

  /// The file path of a module path: "Lua/<path>.dat", or in editor resource mode the absolute
  /// "<working dir>/Product/Lua/<path>.lua".
  static std::string GetScriptPath(const std::string& relativePath);
};

}  // namespace Ruvo
