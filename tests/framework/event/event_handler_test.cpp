/*
 * Checks the value types that events are built from: the id each argument class gets, handlers
 * that compare by identity, and senders that remember the type of the object they point to.
 * Handler equality is what lets a subscription be found again, so a table of pairs covers each way
 * of making a handler, from plain functions and bound methods to explicit identities and custom
 * keys. Calls are then followed through to the target with their sender and record. The sender
 * tests cover typed access and shared ownership.
 */
#include "framework/event/event_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "framework/event/event_sender.h"
#include "framework/event/game_event_args.h"

namespace ruvo::framework {
namespace {

struct PingArgs : GameEventArgsOf<PingArgs> {
  int value = 0;
  void Clear() override { value = 0; }
};
struct PongArgs : GameEventArgsOf<PongArgs> {
  void Clear() override {}
};

// A plain function cannot capture anything, so its calls are counted in a global. A test has to
// reset it before use.
int gCalls = 0;
void CountCall(const EventSender&, const GameEventArgs&) { ++gCalls; }
void OtherCall(const EventSender&, const GameEventArgs&) {}

// Two methods of the same signature, so that bound handlers can differ by method as well as by
// object.
struct Listener {
  std::vector<int> seen;
  void OnPing(const EventSender&, const GameEventArgs& e) {
    seen.push_back(static_cast<const PingArgs&>(e).value);
  }
  void OnOther(const EventSender&, const GameEventArgs&) {}
};

// An identity that needs more than == on one value, as a script function handle does.
struct NamedKey : EventHandlerKey {
  explicit NamedKey(std::string n) : name(std::move(n)) {}
  // The pointer form of dynamic_cast yields null for a key of another class, so such keys compare
  // unequal instead of throwing.
  bool Equals(const EventHandlerKey& other) const override {
    const auto* o = dynamic_cast<const NamedKey*>(&other);
    return o != nullptr && o->name == name;
  }
  std::string name;
};

TEST(GameEventArgsTest, EventIdsAreFixedAndDistinctPerClass) {
  const std::int32_t ping = PingArgs::EventId();
  EXPECT_NE(ping, PongArgs::EventId());
  EXPECT_GT(ping, 0);
  EXPECT_EQ(PingArgs::EventId(), ping);
  EXPECT_EQ(EventIdOf<PingArgs>(), ping);
  PingArgs record;
  const GameEventArgs& base = record;
  // The virtual call through the base gives the same id as the static one, which is what lets a
  // pool that sees just GameEventArgs pick the handlers.
  EXPECT_EQ(base.Id(), ping);
}

TEST(EventHandlerTest, EqualityFollowsIdentity) {
  auto noop = [](const EventSender&, const GameEventArgs&) {};
  EventHandler lambda(noop);
  EventHandler lambdaCopy = lambda;
  Listener a, b;
  // Makes a new key object on each call, so two handlers from here can be equal only through
  // NamedKey::Equals, not by sharing a pointer.
  auto shared = [](std::string n) {
    return EventHandler(std::make_shared<NamedKey>(std::move(n)),
                        [](const EventSender&, const GameEventArgs&) {});
  };
  struct Case {
    const char* what;
    EventHandler x, y;
    bool equal;
  };
  // A callable passed directly gets a fresh identity each time, so wrapping noop twice gives
  // unequal handlers while a copy stays equal. With WithIdentity the type counts along with the
  // value: 1 and 1L differ because one is int and the other long.
  const Case cases[] = {
      {"copies of one handler", lambda, lambdaCopy, true},
      {"two handlers of the same callable", lambda, EventHandler(noop), false},
      {"the same plain function", &CountCall, &CountCall, true},
      {"two plain functions", &CountCall, &OtherCall, false},
      {"same method, same object", EventHandler::Bind<&Listener::OnPing>(&a),
       EventHandler::Bind<&Listener::OnPing>(&a), true},
      {"same method, other object", EventHandler::Bind<&Listener::OnPing>(&a),
       EventHandler::Bind<&Listener::OnPing>(&b), false},
      {"other method, same object", EventHandler::Bind<&Listener::OnPing>(&a),
       EventHandler::Bind<&Listener::OnOther>(&a), false},
      {"equal identity values", EventHandler::WithIdentity(std::string("f"), noop),
       EventHandler::WithIdentity(std::string("f"), noop), true},
      {"different identity values", EventHandler::WithIdentity(std::string("f"), noop),
       EventHandler::WithIdentity(std::string("g"), noop), false},
      {"equal values of different types", EventHandler::WithIdentity(1, noop),
       EventHandler::WithIdentity(1L, noop), false},
      {"keys that compare equal", shared("f"), shared("f"), true},
      {"keys that do not", shared("f"), shared("g"), false},
      {"empty and empty", EventHandler(), EventHandler(), true},
      {"empty and a handler", EventHandler(), lambda, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.x == c.y, c.equal) << c.what;
    // Compared both ways round because the two sides may hold different kinds of identity, and the
    // answer must not depend on which one is asked.
    EXPECT_EQ(c.y == c.x, c.equal) << c.what << " (reversed)";
  }
}

TEST(EventHandlerTest, CallsForwardSenderAndRecord) {
  Listener listener;
  PingArgs ping;
  ping.value = 7;
  const EventHandler bound = EventHandler::Bind<&Listener::OnPing>(&listener);
  bound(EventSender(), ping);
  EXPECT_EQ(listener.seen, std::vector<int>{7});

  gCalls = 0;
  EventHandler{&CountCall}(EventSender(), ping);
  EXPECT_EQ(gCalls, 1);

  int sum = 0;
  EventHandler withSender([&sum](const EventSender& s, const GameEventArgs& e) {
    // Adds the object behind the sender to the record's value: 5 + 7 gives the 12 expected below.
    sum += *s.As<int>() + static_cast<const PingArgs&>(e).value;
  });
  int senderValue = 5;
  withSender(&senderValue, ping);
  EXPECT_EQ(sum, 12);

  EventHandler empty;
  EXPECT_FALSE(empty);
  // A null function pointer must give an empty handler, not one that looks usable and fails when
  // called. The cast selects the function pointer overload.
  EXPECT_FALSE(EventHandler(static_cast<EventHandler::Pointer>(nullptr)));
  EXPECT_THROW(empty(EventSender(), ping), NullReferenceError);
}

TEST(EventSenderTest, GivesTheObjectBackOnlyAsItsOwnType) {
  int value = 3;
  EventSender sender(&value);
  ASSERT_NE(sender.As<int>(), nullptr);
  EXPECT_EQ(sender.As<int>(), &value);
  // Adding const is allowed, since it takes no rights away from the sender's object.
  EXPECT_EQ(sender.As<const int>(), &value);
  // The match is on the exact type: no conversion from int to long is tried, and a mismatch gives
  // null rather than an exception.
  EXPECT_EQ(sender.As<long>(), nullptr);
  EXPECT_EQ(sender.Type(), typeid(int));
  EXPECT_TRUE(sender == EventSender(&value));

  const int constant = 4;
  EventSender constSender(&constant);
  EXPECT_EQ(constSender.As<int>(), nullptr);  // no write access through a const sender
  EXPECT_EQ(constSender.As<const int>(), &constant);

  EventSender none(nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.As<int>(), nullptr);
  // With no object there is no type to report, so typeid(void) stands for none and Type() can
  // still be called.
  EXPECT_EQ(none.Type(), typeid(void));
  EXPECT_TRUE(none == EventSender());
  EXPECT_FALSE(none == sender);
}

TEST(EventSenderTest, SharedSenderKeepsItsObjectAlive) {
  auto object = std::make_shared<std::string>("sender");
  std::weak_ptr<std::string> watch = object;
  // The pointer is moved in, which leaves the sender as the sole owner; otherwise the local
  // variable would keep the string alive and the checks would prove nothing.
  EventSender sender = EventSender::Shared(std::move(object));
  EXPECT_FALSE(watch.expired());
  ASSERT_NE(sender.As<std::string>(), nullptr);
  EXPECT_EQ(*sender.As<std::string>(), "sender");
  // The copy shares ownership, so resetting the first sender leaves the string alive and it goes
  // only when the copy is reset as well.
  EventSender copy = sender;
  sender = {};
  EXPECT_FALSE(watch.expired());
  copy = {};
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace ruvo::framework
