/*
 * Publishes the core classes to a script environment under dotted "Ruvo." names. Static helpers
 * are bound as functions, setting keys as constant strings and BuildInfo as a constructible record
 * with fields.
 */
#include "core/core_lua.h"

#include "core/asset_utility.h"
#include "core/build_info.h"
#include "core/constant.h"
#include "core/web_utility.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace bind = ruvo::bind;

void BindCore(bind::LuaEnv& env) {
  // CleanUTF8Bom edits its argument in place and returns a reference to it. The lambda therefore
  // takes its own array and returns by value, as a reference would dangle once the parameter is
  // gone. The setter of the save folder is not bound here.
  bind::Class<AssetUtility>(env, "Ruvo.AssetUtility")
      .StaticFunction("GetPrefabPath", &AssetUtility::GetPrefabPath)
      .StaticFunction("GetMusicAsset", &AssetUtility::GetMusicAsset)
      .StaticFunction("GetUIImagePath", &AssetUtility::GetUIImagePath)
      .StaticFunction("GetAssetPath", &AssetUtility::GetAssetPath)
      .StaticFunction("CleanUTF8Bom", [](Bytes bytes) { return AssetUtility::CleanUTF8Bom(bytes); })
      .StaticFunction("SaveFile", &AssetUtility::SaveFile);

  // Constant and Constant.Setting hold values only; no constructor is offered.
  bind::Class<Constant>(env, "Ruvo.Constant");
  using S = Constant::Setting;
  // The two SoundGroup keys keep their {0}, which the caller must fill in: "Music" turns
  // SoundGroupMuted into "Ruvo.Setting.MusicMuted", the same text as MusicMuted.
  bind::Class<S>(env, "Ruvo.Constant.Setting")
      .Constant("Language", std::string(S::Language))
      .Constant("QualityLevel", std::string(S::QualityLevel))
      .Constant("SoundGroupMuted", std::string(S::SoundGroupMuted))
      .Constant("SoundGroupVolume", std::string(S::SoundGroupVolume))
      .Constant("MusicMuted", std::string(S::MusicMuted))
      .Constant("MusicVolume", std::string(S::MusicVolume))
      .Constant("SoundMuted", std::string(S::SoundMuted))
      .Constant("SoundVolume", std::string(S::SoundVolume))
      .Constant("UISoundMuted", std::string(S::UISoundMuted))
      .Constant("UISoundVolume", std::string(S::UISoundVolume));

  // Fields are bound straight to the data members, so access to them does not pass through
  // from_json and its checks.
  bind::Class<BuildInfo>(env, "Ruvo.BuildInfo")
      .Constructor<>()
      .Field("GameVersion", &BuildInfo::GameVersion)
      .Field("InternalGameVersion", &BuildInfo::InternalGameVersion)
      .Field("CheckVersionUrl", &BuildInfo::CheckVersionUrl);

  bind::Class<WebUtility>(env, "Ruvo.WebUtility")
      .StaticFunction("EscapeString", &WebUtility::EscapeString)
      .StaticFunction("UnescapeString", &WebUtility::UnescapeString);
}

}  // namespace Ruvo
