#pragma once
// Loads sprite atlases that are asked for before anything loaded them (an image whose sprite
// lives in an atlas not yet loaded). The engine has no late-binding notification of its own, so
// requests come through RequestAtlas and the live loader takes them in its next update, in the
// order asked: for tag T it loads "Assets/BundleResources/UI/UIImage/T.spriteatlas" at priority
// 10000 and hands the atlas (null when the asset is no atlas) to the request's callback. A
// failed load is logged at info level and fired as LoadSpriteFailureEventArgs (T, T, status,
// message, no user data) with T as the sender; its callback is not called.
//
// One loader is expected (Get returns the one made last); requests made while none lives are
// refused. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "framework/resource/sprite_asset.h"

class SpriteAtlasLoader : public ruvo::engine::Component {
 public:
  using AtlasCallback = std::function<void(std::shared_ptr<ruvo::framework::SpriteAtlas>)>;

  /// The live loader, or null.
  static SpriteAtlasLoader* Get() { return sInst; }
  /// The live loader's clean-up, which has nothing to clean.
  static void Clear() {}
  /// Asks for the atlas of `tag`; false (nothing asked) when no loader lives or the tag is empty.
  static bool RequestAtlas(const std::string& tag, AtlasCallback callback);
  /// Number of requests waiting for the live loader's next update.
  std::size_t PendingRequestCount() const { return requests_.size(); }

  ruvo::engine::FramePhase UpdatePhase() const override {
    return ruvo::engine::FramePhase::HostComponents;
  }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct Request {
    std::string tag;
    AtlasCallback callback;
  };
  void Load(Request request);

  static inline SpriteAtlasLoader* sInst = nullptr;
  std::vector<Request> requests_;
};
