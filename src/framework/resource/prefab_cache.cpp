/*
 * Keeps one parsed prefab per asset name with one use of its asset and a count of instances. Take
 * files the entry at zero, Instantiate raises the count, and ReleaseInstance removes the entry
 * when the count runs out; ReleaseIfUnused removes one that stayed at zero.
 */
#include "framework/resource/prefab_cache.h"

#include <utility>

#include "common/errors.h"
#include "engine/game_object.h"

namespace ruvo::framework {

void PrefabCache::Take(const AssetHandle& asset) {
  if (entries_.count(asset->name) != 0) {
    GiveBack(asset);  // one use is held already, taken by the first load
    return;
  }
  try {
    entries_.emplace(asset->name, Entry{asset, engine::Prefab::Parse(asset->bytes), 0});
  } catch (...) {
    GiveBack(asset);
    throw;
  }
}

engine::GameObject& PrefabCache::Instantiate(const std::string& assetName, engine::Scene& scene,
                                             engine::GameObject* parent) {
  const auto it = entries_.find(assetName);
  if (it == entries_.end()) {
    throw InvalidOperationError("The prefab '" + assetName + "' is not cached.");
  }
  // Built below an inactive holder, so no component of it wakes before it is shown.
  engine::GameObject& root = it->second.prefab.Instantiate(scene, parent);
  root.SetActive(false);
  // Counted last: if building throws, the count is unchanged and ReleaseIfUnused can still drop
  // the entry.
  ++it->second.instances;
  return root;
}

void PrefabCache::ReleaseInstance(const std::string& assetName) {
  const auto it = entries_.find(assetName);
  if (it == entries_.end() || --it->second.instances > 0) return;
  // The handle is moved out first because erase destroys the entry that holds it.
  const AssetHandle asset = std::move(it->second.asset);
  entries_.erase(it);
  GiveBack(asset);
}

void PrefabCache::ReleaseIfUnused(const std::string& assetName) {
  const auto it = entries_.find(assetName);
  if (it == entries_.end() || it->second.instances > 0) return;
  const AssetHandle asset = std::move(it->second.asset);
  entries_.erase(it);
  GiveBack(asset);
}

void PrefabCache::GiveBack(const AssetHandle& asset) {
  if (ResourceComponent* resource = Resource()) resource->UnloadAsset(asset);
}

void PrefabCache::Clear() {
  // Instances may still exist; their later ReleaseInstance finds no entry and does nothing.
  for (auto& [name, entry] : entries_) GiveBack(entry.asset);
  entries_.clear();
}

}  // namespace ruvo::framework
