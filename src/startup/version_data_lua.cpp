/*
 * Registers VersionData as a Lua class that scripts can construct and whose fields they reach by
 * name.
 */
#include "startup/version_data_lua.h"

#include "script/bind/bind.h"
#include "startup/version_data.h"

namespace Ruvo {

void BindVersionData(ruvo::bind::LuaEnv& env) {
  // The field names equal the JSON member names, so a script sees the reply under the same names.
  // The list is kept by hand: a new member of VersionData must be added here as well as in to_json
  // and from_json.
  ruvo::bind::Class<VersionData>(env, "Ruvo.VersionData")
      .Constructor<>()
      .Field("ForceGameUpdate", &VersionData::ForceGameUpdate)
      .Field("GameUpdateUrl", &VersionData::GameUpdateUrl)
      .Field("StandaloneAppUrl", &VersionData::StandaloneAppUrl)
      .Field("IosAppUrl", &VersionData::IosAppUrl)
      .Field("AndroidAppUrl", &VersionData::AndroidAppUrl)
      .Field("LatestGameVersion", &VersionData::LatestGameVersion)
      .Field("InternalGameVersion", &VersionData::InternalGameVersion)
      .Field("InternalResourceVersion", &VersionData::InternalResourceVersion)
      .Field("VersionListLength", &VersionData::VersionListLength)
      .Field("VersionListHashCode", &VersionData::VersionListHashCode)
      .Field("VersionListZipLength", &VersionData::VersionListZipLength)
      .Field("VersionListZipHashCode", &VersionData::VersionListZipHashCode);
}

}  // namespace Ruvo
