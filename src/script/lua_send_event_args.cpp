#include "script/lua_send_event_args.h"

#include <utility>

#include "framework/pool/reference_pool.h"

namespace Ruvo {

LuaSendEventArgs* LuaSendEventArgs::Create(std::int32_t eventtype, ruvo::bind::LuaValue param) {
  auto* args = ruvo::framework::ReferencePool::Acquire<LuaSendEventArgs>();
  args->mEventType = eventtype;
  args->mUserData = std::move(param);
  return args;
}

void LuaSendEventArgs::Clear() {
  mEventType = -1;
  mUserData = {};
}

}  // namespace Ruvo
