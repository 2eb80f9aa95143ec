/*
 * Queues atlas requests and turns each into an asynchronous load in the loader's next update. The
 * live instance registers itself in Awake, and the static RequestAtlas only appends to its queue.
 * Update empties the queue into Load, whose callbacks either hand over the atlas or log and fire a
 * failure event with the tag as sender.
 */
#include "ui/sprite_atlas_loader.h"

#include <utility>

#include "core/asset_utility.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "script/bind/lua_api.h"
#include "script/lua_component.h"
#include "ui/load_sprite_event_args.h"
#include "ui/service_lookup.h"

namespace fw = ruvo::framework;

namespace {

constexpr int kAtlasPriority = 10000;

// The tag as a script value, so script handlers see it as the sender; a host sender when
// there is no script environment.
fw::EventSender TagSender(const std::string& tag) {
  Ruvo::LuaComponent* lua = Ruvo::detail::ServiceOr(Ruvo::Game::Lua());
  if (lua != nullptr && lua->HasEnv()) {
    if (lua_State* L = lua->Env().State()) {
      // The value must be taken from the stack before the pop; push and pop pair up, so the Lua
      // stack is left as it was found.
      lua_pushlstring(L, tag.data(), tag.size());
      auto value =
          std::make_shared<const ruvo::bind::LuaValue>(ruvo::bind::LuaValue::FromStack(L, -1));
      lua_pop(L, 1);
      return fw::EventSender::Shared(std::move(value));
    }
  }
  return fw::EventSender::Shared(std::make_shared<const std::string>(tag));
}

}  // namespace

bool SpriteAtlasLoader::RequestAtlas(const std::string& tag, AtlasCallback callback) {
  if (sInst == nullptr || tag.empty()) return false;
  sInst->requests_.push_back({tag, std::move(callback)});
  return true;
}

void SpriteAtlasLoader::Awake() { sInst = this; }

void SpriteAtlasLoader::OnDestroy() {
  // A later loader may already have replaced this one in sInst; the check keeps the older one's
  // destruction from unregistering it.
  if (sInst == this) sInst = nullptr;
  Clear();
}

void SpriteAtlasLoader::Update() {
  // Requests made by the callbacks wait for the next update.
  std::vector<Request> requests = std::move(requests_);
  // Must come before the loop: a callback that runs inside Load may append a request, and clearing
  // afterwards would lose it.
  requests_.clear();
  for (Request& request : requests) Load(std::move(request));
}

void SpriteAtlasLoader::Load(Request request) {
  fw::ResourceComponent* resource = Ruvo::detail::ServiceOr(Ruvo::Game::Resource());
  const std::string path =
      Ruvo::AssetUtility::GetUIImagePath("UIImage/" + request.tag + ".spriteatlas");
  if (resource == nullptr) {
    fw::Log::Info("Load sprite atlas {0} failed: there is no resource manager.", path);
    return;
  }
  // The failure callback outlives this call and `request`, so it captures its own copies of the
  // tag and path.
  const std::string tag = request.tag;
  fw::LoadAssetCallbacks callbacks{
      [callback = std::move(request.callback)](const std::string&, const fw::AssetHandle& asset,
                                               float, const std::any&) {
        if (callback) callback(asset ? asset->atlas : nullptr);
      },
      [tag, path](const std::string&, fw::LoadResourceStatus status, const std::string& message,
                  const std::any&) {
        fw::Log::Info("Load sprite atlas {0} failed: {1}", path, message);
        auto* record = Ruvo::LoadSpriteFailureEventArgs::Create(tag, tag, status, message, {});
        if (fw::EventComponent* pool = Ruvo::detail::ServiceOr(Ruvo::Game::Event())) {
          pool->Fire(TagSender(tag), record);
        } else {
          fw::ReferencePool::Release(record);
        }
      }};
  resource->LoadAsset(path, kAtlasPriority, std::move(callbacks));
}
