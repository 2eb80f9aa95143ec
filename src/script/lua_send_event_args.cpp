#include "script/lua_send_event_args.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace Ruvo {
namespace fw = ruvo::framework;

namespace {

// The records that scripts own. Their own pool type keeps them apart from the records the
// event pool delivers, which a handler may still name after their release.
class OwnedLuaSendEventArgs final : public LuaSendEventArgs {};

void ReturnToPool(LuaSendEventArgs* record) noexcept { fw::ReferencePool::TryRelease(record); }

}  // namespace

LuaSendEventArgs* LuaSendEventArgs::Create(std::int32_t eventtype, ruvo::bind::LuaValue param) {
  auto* args = fw::ReferencePool::Acquire<LuaSendEventArgs>();
  args->mEventType = eventtype;
  args->mUserData = std::move(param);
  return args;
}

std::shared_ptr<LuaSendEventArgs> LuaSendEventArgs::CreateOwned(std::int32_t eventtype,
                                                                ruvo::bind::LuaValue param) {
  LuaSendEventArgs* args = fw::ReferencePool::Acquire<OwnedLuaSendEventArgs>();
  std::shared_ptr<LuaSendEventArgs> owned(args, &ReturnToPool);
  args->mEventType = eventtype;
  args->mUserData = std::move(param);
  return owned;
}

void LuaSendEventArgs::Clear() {
  mEventType = -1;
  mUserData = {};
}

}  // namespace Ruvo
