#pragma once
// Publishes a resource set on an UpdateTestServer the way a game team's packing does: the
// files below "<prefix>/", and the signed, compressed version list naming them.
#include <map>
#include <string>

#include "framework/resource/update/update_signature.h"
#include "framework/resource/update/version_list.h"
#include "update_test_server.h"

namespace ruvo::testing {

/// A signing key made once per test process; its public half is what the updater trusts.
struct UpdateTestKey {
  std::string privateKey = framework::NewUpdatePrivateKey();
  std::string publicKey = framework::UpdatePublicKeyOf(privateKey);
};

/// The list file of `files` at `version`, signed with `privateKey`.
inline std::string MakeListFile(std::int32_t version, const std::map<std::string, std::string>& files,
                                const std::string& privateKey) {
  framework::VersionList list;
  list.internalResourceVersion = version;
  for (const auto& [name, body] : files) {
    list.resources.push_back({name, static_cast<std::int64_t>(body.size()), framework::Sha256Hex(body)});
  }
  return framework::WriteVersionList(list, privateKey);
}

/// Serves `files` and their list below `prefix` ("/res"); returns the reply's four values.
inline framework::VersionListPin Publish(UpdateTestServer& server, const std::string& prefix,
                                         std::int32_t version,
                                         const std::map<std::string, std::string>& files,
                                         const std::string& privateKey) {
  const std::string file = MakeListFile(version, files, privateKey);
  const std::string zip = framework::CompressVersionList(file);
  for (const auto& [name, body] : files) server.Put(prefix + "/" + name, body);
  server.Put(prefix + "/version_list.z", zip);
  return framework::PinOf(file, zip);
}

}  // namespace ruvo::testing
