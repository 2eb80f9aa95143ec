#pragma once
// The event record of numbered events that scripts raise themselves. Pooled: the event pool
// returns it to the reference pool after delivery, which clears it for reuse, so a handler that
// keeps it sees it cleared afterwards.
//
// A record a script makes with Create belongs to that script: it goes back to the pool (and is
// cleared) when the script drops it. Those records are pooled apart from the ones the event
// pool carries, so a record that a handler kept is never handed to another script as its own.
#include <cstdint>
#include <memory>

#include "common/trackable.h"
#include "framework/event/game_event_args.h"
#include "script/bind/lua_value.h"

namespace Ruvo {

class LuaSendEventArgs : public ruvo::framework::GameEventArgsOf<LuaSendEventArgs>,
                         public ruvo::Trackable {
 public:
  /// A record from the reference pool carrying the script's event number and payload; whoever
  /// takes it returns it to the pool (the event pool does after delivery).
  static LuaSendEventArgs* Create(std::int32_t eventtype, ruvo::bind::LuaValue param);
  /// A pooled record for a script, returned to the pool when the last owner lets it go.
  static std::shared_ptr<LuaSendEventArgs> CreateOwned(std::int32_t eventtype,
                                                       ruvo::bind::LuaValue param);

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
