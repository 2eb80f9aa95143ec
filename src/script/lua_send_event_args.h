#pragma once
// The event record of numbered events that scripts raise themselves. Pooled: the event pool
// returns it to the reference pool after delivery, which clears it for reuse, so a handler that
// keeps it sees it cleared afterwards.
#include <cstdint>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "script/bind/lua_value.h"

namespace Ruvo {

class LuaSendEventArgs final : public ruvo::framework::GameEventArgsOf<LuaSendEventArgs>,
                               public ruvo::Trackable {
 public:
  /// A record from the reference pool carrying the script's event number and payload.
  static LuaSendEventArgs* Create(std::int32_t eventtype, ruvo::bind::LuaValue param);

  /// The script's own event number; -1 when constructed or cleared.
  std::int32_t EventType() const { return mEventType; }
  /// The payload; nil when constructed or cleared.
  const ruvo::bind::LuaValue& UserData() const { return mUserData; }

  void Clear() override;

 private:
  std::int32_t mEventType = -1;
  ruvo::bind::LuaValue mUserData;
};

}  // namespace Ruvo
