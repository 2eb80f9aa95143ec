/*
 * Keeps the pools in one vector that owns them, in creation order, and hands out plain pointers
 * found by a linear scan. Release hooks may call back into this service and change that vector, so
 * code that runs them walks a copy of the list or takes the pool out first. Teardown sets a flag
 * that is never reset, after which creation throws.
 */
#include "framework/object_pool/object_pool_component.h"

#include <utility>

#include "common/errors.h"
#include "engine/engine.h"

namespace ruvo::framework {

ObjectPoolComponent::ObjectPoolComponent() = default;

ObjectPoolComponent::~ObjectPoolComponent() = default;

void ObjectPoolComponent::CheckCreate(std::type_index type, std::string_view name) const {
  if (shutDown_) {
    throw InvalidOperationError("Create object pool '" + std::string(name) +
                                "' refused: the object-pool service is shut down.");
  }
  if (Find(type, name) != nullptr) {
    throw InvalidOperationError("An object pool named '" + std::string(name) +
                                "' already exists for this object type.");
  }
}

ObjectPoolBase* ObjectPoolComponent::Find(std::type_index type, std::string_view name) const {
  for (const auto& pool : pools_) {
    if (pool->ObjectType() == type && pool->Name() == name) return pool.get();
  }
  return nullptr;
}

bool ObjectPoolComponent::Destroy(const ObjectPoolBase* pool) {
  for (auto it = pools_.begin(); it != pools_.end(); ++it) {
    // Compared by address only, so the null that a failed Find passes in matches nothing and
    // yields false.
    if (it->get() != pool) continue;
    // Out of the list first, so that release hooks see the pool gone.
    std::unique_ptr<ObjectPoolBase> owned = std::move(*it);
    pools_.erase(it);
    while (!owned->objects_.empty()) owned->ReleaseAt(owned->objects_.size() - 1, false);
    return true;
  }
  return false;
}

std::vector<ObjectPoolBase*> ObjectPoolComponent::GetAllObjectPools() const {
  std::vector<ObjectPoolBase*> out;
  out.reserve(pools_.size());
  for (const auto& pool : pools_) out.push_back(pool.get());
  return out;
}

void ObjectPoolComponent::Release() {
  for (ObjectPoolBase* pool : GetAllObjectPools()) pool->Release();
}

void ObjectPoolComponent::ReleaseAllUnused() {
  for (ObjectPoolBase* pool : GetAllObjectPools()) pool->ReleaseAllUnused();
}

void ObjectPoolComponent::Update() {
  const float realElapse = GetEngine().GetTime().UnscaledDeltaTime();
  // By liveness, since a release hook may destroy a pool.
  std::vector<std::pair<ObjectPoolBase*, LifeRef>> pools;
  // A pool created by a hook during this pass is not in the copy and gets its first update next
  // frame.
  for (const auto& pool : pools_) pools.emplace_back(pool.get(), pool->Life());
  for (auto& [pool, life] : pools) {
    if (life.Alive()) pool->Update(realElapse);
  }
}

void ObjectPoolComponent::OnApplicationQuit() { OnServiceDestroy(); }

void ObjectPoolComponent::OnServiceDestroy() {
  if (shutDown_) return;
  // Set before the loop: a hook that tries to create a pool is refused, and a nested or later call
  // returns at once.
  shutDown_ = true;
  while (!pools_.empty()) {
    // Newest first: pools created as A, B, C shut down as C, B, A.
    std::unique_ptr<ObjectPoolBase> owned = std::move(pools_.back());
    pools_.pop_back();
    owned->Shutdown();
  }
}

}  // namespace ruvo::framework
