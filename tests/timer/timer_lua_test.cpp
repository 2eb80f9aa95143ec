// The timer service through the script binding: handler results, handler errors and handlers
// whose environment has closed.
#include "timer/timer_lua.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "script/bind/bind.h"
#include "timer/timer_component.h"

namespace Ruvo {
namespace {

using ::testing::HasSubstr;
namespace bind = ruvo::bind;

// Each test gets its own engine, script environment and timer component. The component is
// published to scripts as the global `timer`, so script calls and host calls through `timers` act
// on the same object. Handler errors go to the engine's error handler, which collects the messages
// in `errors` for the test to inspect.
class TimerLuaTest : public ::testing::Test {
 protected:
  TimerLuaTest() {
    eng.SetErrorHandler([this](const ruvo::engine::CallbackError& e) {
      errors.push_back(e.message);
    });
    BindTimer(env);
    env.SetGlobal("timer", timers);
  }
  // Puts "return " before the expression and reads the first result as an int. The expression is
  // really run, so passing a `timer:AddUnscaled(...)` call both adds the timer and gives back its
  // number.
  int Int(const std::string& expression) {
    return env.DoString("return " + expression).at(0).As<int>();
  }

  ruvo::engine::Engine eng;
  // Its initializer uses `eng`, so it must stay declared after it. The pointer is borrowed: the
  // component hangs on a game object in the engine's scene and the fixture does not delete it.
  TimerComponent* timers =
      eng.GetScene().CreateGameObject("Timer").AddComponent<TimerComponent>();
  bind::LuaEnv env;
  std::vector<std::string> errors;
};

TEST_F(TimerLuaTest, TheHandlersResultIsTheNextDelay) {
  // Each script handler runs beside a host handler returning the same delay on the other
  // clock, which gets the same frame times; nil and nothing end the timer like 0.
  struct Case {
    const char* script;
    int delay;
  };
  // The empty string makes the handler end in a bare `return`, which yields no value at all,
  // unlike an explicit nil. "100.0" is a float with a whole value and counts as 100.
  const Case cases[] = {{"", 0},     {"nil", 0},      {"0", 0},   {"-5", -5},
                        {"100", 100}, {"100.0", 100}, {"40", 40}, {"20", 20}};
  for (const Case& c : cases) {
    int hostCalls = 0;
    timers->AddUnscaled(0, 0, [&hostCalls, &c](int) {
      ++hostCalls;
      return c.delay;
    });
    env.DoString(std::string("calls = 0 timer:Add(0, 0, function() calls = calls + 1 return ") +
                 c.script + " end)");
    // Ten frames of 0.05 s make half a second, long enough for the longest delay here, 100, to
    // come round more than once.
    for (int i = 0; i < 10; ++i) eng.Step(0.05f);
    EXPECT_EQ(Int("calls"), hostCalls) << "result '" << c.script << "'";
    // Equal counts alone would also pass if neither handler were ever called again, so this
    // demands a second call exactly when the delay is positive.
    EXPECT_EQ(hostCalls > 1, c.delay > 0) << "result '" << c.script << "'";
    EXPECT_TRUE(errors.empty()) << "result '" << c.script << "': " << errors.front();
    // The host handler holds references to this pass's `hostCalls` and `c`, so its timer must be
    // gone before the pass ends.
    timers->DeleteAll();
  }
}

TEST_F(TimerLuaTest, AResultThatIsNotADelayIsAnErrorNamingTheTimer) {
  // A numeric string is not converted, 1.5 is not whole, and 2^40 is whole but does not fit a
  // 32-bit int.
  for (const char* result : {"'20'", "1.5", "true", "{}", "2^40"}) {
    errors.clear();
    const int sn = Int(std::string("timer:AddUnscaled(0, 0, function() return ") + result + " end)");
    eng.Step(0.05f);
    ASSERT_EQ(errors.size(), 1u) << result;
    EXPECT_THAT(errors[0], HasSubstr("timer " + std::to_string(sn) + ": ")) << result;
    EXPECT_THAT(errors[0], HasSubstr("delay")) << result;
    timers->DeleteAll();
  }
}

TEST_F(TimerLuaTest, AHandlerErrorLeavesTheFrameAndTheOthersGoOn) {
  env.DoString(R"(
    log = {}
    failing = timer:Add(0, 0, function() log[#log + 1] = 'failing' error('boom') end)
    timer:Add(0, 0, function() log[#log + 1] = 'next' end)
    timer:AddUnscaled(0, 0, function() log[#log + 1] = 'unscaled' end)
    timer:Add(40, 0, function() log[#log + 1] = 'later' end)
  )");
  // The error ends the timers' work for this frame: neither 'next' nor 'unscaled' is logged,
  // though both were added with the same zero delay.
  eng.Step(0.025f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("boom"));
  EXPECT_EQ(env.DoString("return table.concat(log, ' ')").at(0).As<std::string>(), "failing");
  EXPECT_EQ(timers->Helper().Count(), 3);  // the failing timer stays counted until deleted

  // Two more frames bring the total to 75 ms, past the 40 of the 'later' timer.
  eng.Step(0.025f);
  eng.Step(0.025f);
  EXPECT_EQ(errors.size(), 1u);  // the failing handler is not called again
  EXPECT_EQ(env.DoString("return table.concat(log, ' ')").at(0).As<std::string>(),
            "failing unscaled next later");
  env.DoString("timer:Delete(failing)");
  // The 'next' and 'later' handlers returned nothing and so ended by themselves; the failing timer
  // was the last one counted.
  EXPECT_EQ(timers->Helper().Count(), 0);
}

TEST_F(TimerLuaTest, TimersOfAClosedEnvironmentEndWithoutACall) {
  env.DoString("timer:Add(0, 0, function() return 20 end) timer:AddUnscaled(20, 0, print)");
  // The timers live in the engine but their handlers belong to the environment, so both timers
  // outlive their handlers here. The next frame has to drop them on both clocks without reporting
  // an error.
  env.Dispose();
  eng.Step(0.05f);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(timers->Helper().Count(), 0);
  EXPECT_EQ(timers->UnscaledHelper().Count(), 0);
}

}  // namespace
}  // namespace Ruvo
