#pragma once
// The prefab assets of a service that instantiates them many times (entities, UI forms). Each
// asset's prefab is parsed once, and the asset is held from the resource manager (one use)
// while any instance of it exists; a later load of a cached asset gives its use straight back.
// The asset goes back with its last instance. Main thread only.
#include <string>
#include <unordered_map>

#include "engine/prefab.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/resource/resource_component.h"
#include "framework/service/service_ref.h"

namespace ruvo::framework {

class PrefabCache {
 public:
  /// The resource manager the assets come from and go back to; null when there is none.
  ResourceComponent* Resource() { return resource_.Get(); }

  /// Takes one use of a loaded asset: at its first load the prefab is parsed and the use held,
  /// otherwise the use is given back. A prefab that does not parse gives the use back and raises
  /// the parser's error.
  void Take(const AssetHandle& asset);
  /// Builds the cached prefab of `assetName` (taken before) into `scene` below `parent`,
  /// inactive, and counts the instance.
  engine::GameObject& Instantiate(const std::string& assetName, engine::Scene& scene,
                                  engine::GameObject* parent);
  /// Counts one instance of `assetName` gone; the asset goes back with the last.
  void ReleaseInstance(const std::string& assetName);
  /// Gives back an asset of which no instance exists (its instantiation failed).
  void ReleaseIfUnused(const std::string& assetName);
  /// Gives one use of `asset` back to the resource manager, if there is one.
  void GiveBack(const AssetHandle& asset);
  /// Gives every cached asset back and forgets them.
  void Clear();

 private:
  struct Entry {
    AssetHandle asset;
    engine::Prefab prefab;
    int instances = 0;
  };

  ServiceRef<ResourceComponent> resource_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace ruvo::framework
