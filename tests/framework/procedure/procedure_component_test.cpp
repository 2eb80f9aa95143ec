/*
 * Runs a procedure state machine inside a real engine and checks the exact order of its callbacks.
 * Each test builds a Machine, whose procedures write every callback to one shared trace and then
 * run an optional hook; through these hooks a test requests a change, throws or looks at the
 * machine from inside a callback. Procedures are added and the entrance is set before the start,
 * and Started() empties the trace so that a test's expectations begin after the start. Errors
 * thrown during an engine frame are collected in Machine::errors, while errors from direct calls
 * on the service reach the test itself.
 */
#include "framework/procedure/procedure_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/service/service_list.h"

namespace ruvo::framework {
namespace {

using Trace = std::vector<std::string>;

// A procedure that writes its callbacks to a trace and runs optional actions in them.
template <int N>
struct Proc : ProcedureBase {
  explicit Proc(Trace& t) : trace(t) {}
  // The prefix of this procedure's trace entries: Proc<2> gives "P2", so entering it records
  // "P2.Enter".
  std::string Name() const { return "P" + std::to_string(N); }
  // Requests a change through the base's own helper, as real procedures do.
  template <typename T>
  void Go(Fsm& owner) {
    ChangeState<T>(owner);
  }

  void OnInit(Fsm&) override { trace.push_back(Name() + ".Init"); }
  // The entry is written before the hook runs, here and in OnUpdate and OnLeave, so a callback
  // that throws still shows in the trace and whatever its hook causes comes after it.
  void OnEnter(Fsm& owner) override {
    trace.push_back(Name() + ".Enter");
    if (onEnter) onEnter(owner);
  }
  void OnUpdate(Fsm& owner, float elapse, float realElapse) override {
    trace.push_back(Name() + ".Update");
    elapsed.push_back(elapse);
    realElapsed.push_back(realElapse);
    if (onUpdate) onUpdate(owner);
  }
  void OnLeave(Fsm& owner, bool isShutdown) override {
    // The shutdown flag becomes part of the text, so one trace comparison also checks whether a
    // leave came from a change or from the machine's end.
    trace.push_back(Name() + (isShutdown ? ".Leave(shutdown)" : ".Leave"));
    if (onLeave) onLeave(owner);
  }
  void OnDestroy(Fsm&) override { trace.push_back(Name() + ".Destroy"); }

  // Refers to the Machine's trace, which must outlive the procedure because OnDestroy still writes
  // to it.
  Trace& trace;
  std::function<void(Fsm&)> onEnter, onUpdate, onLeave;
  std::vector<float> elapsed, realElapsed;
};
using A = Proc<1>;
using B = Proc<2>;
using C = Proc<3>;
// Not added by Machine, so tests can use it for lookups, changes and entrances that name an
// unknown type.
struct Unregistered : ProcedureBase {};

// An engine with a procedure service holding A (the entrance), B and C.
struct Machine {
  Machine() {
    // An exception in a frame's callback arrives here and is stored as "hook: message", for
    // instance "Update: update failed". The lambda holds this, so a Machine has to stay where it
    // was built.
    eng.SetErrorHandler([this](const engine::CallbackError& e) {
      errors.push_back(std::string(e.hook) + ": " + e.message);
    });
    service = eng.GetScene().CreateGameObject("Framework").AddComponent<ProcedureComponent>();
    // The order of registration matters: the expected traces list Init and Destroy as P1, P2, P3.
    a = Register<A>();
    b = Register<B>();
    c = Register<C>();
    service->SetEntranceProcedure<A>();
  }
  template <typename T>
  T* Register() {
    auto p = std::make_unique<T>(trace);
    // Taken before the move, since the service owns the procedure afterwards; the raw pointer is
    // valid only as long as the service keeps it.
    T* raw = p.get();
    service->Add(std::move(p));
    return raw;
  }
  void Frame(float seconds = 0.1f) { eng.Step(seconds); }
  // Starts the machine and forgets the start's trace.
  Machine& Started() {
    service->StartProcedure();
    trace.clear();
    return *this;
  }
  Fsm& Owner() { return service->ProcedureFsm(); }

  // Declared before eng, and so destroyed after it: callbacks and error reports during the
  // engine's teardown still find trace and errors alive.
  Trace trace;
  std::vector<std::string> errors;
  engine::Engine eng;
  ProcedureComponent* service = nullptr;
  A* a = nullptr;
  B* b = nullptr;
  C* c = nullptr;
};

TEST(ProcedureComponentTest, WaitsForStartThenInitialisesAllAndEntersTheEntrance) {
  Machine m;
  // The service can be found before any frame has run.
  EXPECT_EQ(ServiceList::Get<ProcedureComponent>(), m.service);
  m.Frame();
  m.Frame();
  EXPECT_TRUE(m.trace.empty());  // the service does not start on its own
  EXPECT_EQ(m.service->CurrentProcedure(), nullptr);

  m.service->StartProcedure();
  // Every procedure is initialised before the first one is entered, so an OnEnter can already move
  // on to any of them.
  EXPECT_EQ(m.trace, (Trace{"P1.Init", "P2.Init", "P3.Init", "P1.Enter"}));
  EXPECT_EQ(m.service->CurrentProcedure(), m.a);
  EXPECT_TRUE(m.service->HasProcedure<B>());
  EXPECT_EQ(m.service->GetProcedure<C>(), m.c);
  EXPECT_FALSE(m.service->HasProcedure<Unregistered>());
  EXPECT_EQ(m.service->GetProcedure<Unregistered>(), nullptr);
  EXPECT_THROW(m.service->StartProcedure(), InvalidOperationError);
  EXPECT_THROW(m.service->Add(std::make_unique<Unregistered>()), InvalidOperationError);
  // Still the four entries of the start: the refused second start and the refused Add ran no
  // callback.
  EXPECT_EQ(m.trace.size(), 4u);
}

TEST(ProcedureComponentTest, StartsAtItsOwnStartOnlyWhenTold) {
  Machine m;
  m.service->SetStartOnServiceStart(true);
  m.Frame();
  // The start and the first update fall in the same frame.
  EXPECT_EQ(m.trace, (Trace{"P1.Init", "P2.Init", "P3.Init", "P1.Enter", "P1.Update"}));
}

TEST(ProcedureComponentTest, UpdatesWithGameAndRealElapsedSeconds) {
  Machine m;
  m.Started();
  // At half speed a 0.1 s frame passes 0.05 s of game time and 0.1 s of real time. The two frames
  // add up to 0.05 + 0.1 = 0.15 s for the current procedure.
  m.eng.GetTime().SetTimeScale(0.5f);
  m.Frame(0.1f);
  m.Frame(0.2f);
  EXPECT_EQ(m.trace, (Trace{"P1.Update", "P1.Update"}));
  ASSERT_EQ(m.a->elapsed.size(), 2u);
  EXPECT_FLOAT_EQ(m.a->elapsed[0], 0.05f);
  EXPECT_FLOAT_EQ(m.a->realElapsed[0], 0.1f);
  EXPECT_FLOAT_EQ(m.a->elapsed[1], 0.1f);
  EXPECT_FLOAT_EQ(m.a->realElapsed[1], 0.2f);
  EXPECT_FLOAT_EQ(m.service->CurrentProcedureTime(), 0.15f);  // game time, not real time

  m.service->ChangeProcedure<B>();
  // A change sets the time back to zero, so the next 0.1 s frame brings it to 0.05 and not to 0.2.
  EXPECT_EQ(m.service->CurrentProcedureTime(), 0.0f);
  m.Frame(0.1f);
  EXPECT_FLOAT_EQ(m.service->CurrentProcedureTime(), 0.05f);
  EXPECT_EQ(m.b->elapsed.size(), 1u);
  EXPECT_EQ(m.a->elapsed.size(), 2u);
}

TEST(ProcedureComponentTest, ChangesTakeEffectWhenTheRequestingCallbackReturns) {
  struct Case {
    const char* what;
    std::function<void(Machine&)> act;
    Trace expected;
    int current;  // 1, 2 or 3: the procedure current afterwards
  };
  const Case cases[] = {
      {"from outside a callback: at once",
       [](Machine& m) { m.service->ChangeProcedure<B>(); },
       {"P1.Leave", "P2.Enter"},
       2},
      {"from OnUpdate: after it returns; the new one updates from the next frame",
       [](Machine& m) {
         m.a->onUpdate = [&m](Fsm& f) {
           m.a->Go<B>(f);
           // Records, right after the request, which procedure is current; this shows that the
           // change waits for the callback to return.
           m.trace.push_back(f.CurrentState() == m.a ? "P1 still current" : "P1 left early");
         };
         m.Frame();
         m.Frame();
       },
       {"P1.Update", "P1 still current", "P1.Leave", "P2.Enter", "P2.Update"},
       2},
      {"from OnEnter: chained",
       [](Machine& m) {
         // P3 is entered before ChangeProcedure<B> returns, so the caller finds C current although
         // it asked for B.
         m.b->onEnter = [&m](Fsm& f) { m.b->Go<C>(f); };
         m.service->ChangeProcedure<B>();
       },
       {"P1.Leave", "P2.Enter", "P2.Leave", "P3.Enter"},
       3},
      {"two requests in one callback: the last wins",
       [](Machine& m) {
         // The second request replaces the first, so P2 is neither entered nor left.
         m.a->onUpdate = [&m](Fsm& f) {
           m.a->Go<B>(f);
           m.a->Go<C>(f);
         };
         m.Frame();
       },
       {"P1.Update", "P1.Leave", "P3.Enter"},
       3},
      {"from OnLeave: after the change being made",
       [](Machine& m) {
         // The request made while leaving does not redirect the change under way: P2 is entered
         // first and then left for P3.
         m.a->onLeave = [&m](Fsm& f) { m.a->Go<C>(f); };
         m.service->ChangeProcedure<B>();
       },
       {"P1.Leave", "P2.Enter", "P2.Leave", "P3.Enter"},
       3},
      {"to the current procedure: left and entered again",
       [](Machine& m) { m.Owner().ChangeState<A>(); },
       {"P1.Leave", "P1.Enter"},
       1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new machine for each case, so hooks and the current procedure do not carry over.
    Machine m;
    m.Started();
    k.act(m);
    EXPECT_EQ(m.trace, k.expected);
    // The null at index 0 lets Case::current use the same numbers as the trace names.
    ProcedureBase* const byIndex[] = {nullptr, m.a, m.b, m.c};
    EXPECT_EQ(m.service->CurrentProcedure(), byIndex[k.current]);
    EXPECT_TRUE(m.errors.empty());
  }
}

TEST(ProcedureComponentTest, TheEntranceMayMoveOnFromItsOwnEnter) {
  Machine m;
  m.a->onEnter = [&m](Fsm& f) { m.a->Go<B>(f); };
  m.service->StartProcedure();
  EXPECT_EQ(m.trace, (Trace{"P1.Init", "P2.Init", "P3.Init", "P1.Enter", "P1.Leave", "P2.Enter"}));
  EXPECT_EQ(m.service->CurrentProcedure(), m.b);
}

TEST(ProcedureComponentTest, DestructionLeavesWithTheShutdownFlagThenDestroysAll) {
  Trace trace;
  {
    Machine m;
    m.Started();
    m.service->ChangeProcedure<B>();
    m.trace.clear();
    m.b->onLeave = [&m](Fsm& f) {
      // No change may start while the machine shuts down.
      EXPECT_THROW(m.b->Go<C>(f), InvalidOperationError);
    };
    engine::Object::DestroyImmediate(&m.service->GetGameObject());
    // Copied before the Machine's own teardown, so the expectation covers only what
    // DestroyImmediate caused. Only the current procedure is left, but all three are destroyed.
    trace = m.trace;
    EXPECT_TRUE(m.errors.empty());
  }
  EXPECT_EQ(trace, (Trace{"P2.Leave(shutdown)", "P1.Destroy", "P2.Destroy", "P3.Destroy"}));
}

TEST(ProcedureComponentTest, QuittingShutsTheMachineDownBeforeTheSceneIsTornDown) {
  Machine m;
  m.Started();
  bool sceneIntactAtLeave = false;
  m.a->onLeave = [&](Fsm&) {
    // Read during the leave itself, because the state of the scene after Quit would not show the
    // order.
    sceneIntactAtLeave = m.service->GetGameObject().ActiveInHierarchy();
  };
  m.eng.Quit();
  EXPECT_EQ(m.trace, (Trace{"P1.Leave(shutdown)", "P1.Destroy", "P2.Destroy", "P3.Destroy"}));
  EXPECT_TRUE(sceneIntactAtLeave);
  EXPECT_TRUE(m.Owner().IsDestroyed());
  m.trace.clear();
  engine::Object::DestroyImmediate(&m.service->GetGameObject());
  EXPECT_TRUE(m.trace.empty()) << "the machine shuts down once";
  EXPECT_TRUE(m.errors.empty());
}

TEST(ProcedureComponentTest, DestructionRunsEveryCallbackAndReportsTheFirstError) {
  Machine m;
  m.Started();
  m.a->onLeave = [](Fsm&) { throw std::runtime_error("leave failed"); };
  // The exception comes out only after the remaining callbacks have run: the trace below holds all
  // three Destroy entries behind the failed leave.
  EXPECT_THROW(m.Owner().Destroy(), std::runtime_error);
  EXPECT_EQ(m.trace, (Trace{"P1.Leave(shutdown)", "P1.Destroy", "P2.Destroy", "P3.Destroy"}));
  EXPECT_EQ(m.service->CurrentProcedure(), nullptr);
  EXPECT_TRUE(m.Owner().IsDestroyed());
  m.Owner().Destroy();  // once only
  m.Frame();
  // One leave and three destroys; neither the second Destroy nor the frame added anything.
  EXPECT_EQ(m.trace.size(), 4u);
  EXPECT_THROW(m.service->ChangeProcedure<A>(), InvalidOperationError);
}

TEST(ProcedureComponentTest, RefusesUnknownTypesAndCallsOutOfOrder) {
  Machine m;
  EXPECT_THROW(m.service->ChangeProcedure<B>(), InvalidOperationError);  // not started
  EXPECT_THROW(m.Register<B>(), InvalidOperationError);                  // already registered
  EXPECT_THROW(m.service->Add(nullptr), NullReferenceError);
  EXPECT_EQ(m.Owner().Count(), 3u);
  m.Started();
  // Caught by hand and not with EXPECT_THROW, because the message must name the type that was
  // asked for.
  try {
    m.service->ChangeProcedure<Unregistered>();
    ADD_FAILURE() << "an unregistered procedure was accepted";
  } catch (const InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("Unregistered"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("is not registered"), std::string::npos) << e.what();
  }
  EXPECT_EQ(m.service->CurrentProcedure(), m.a);
  EXPECT_TRUE(m.trace.empty());
  // An update from inside an update is refused. The exception is caught within the hook, so the
  // outer update ends normally and the trace holds a single entry.
  m.a->onUpdate = [&m](Fsm& f) { EXPECT_THROW(f.Update(0.1f, 0.1f), InvalidOperationError); };
  m.Frame();
  EXPECT_EQ(m.trace, Trace{"P1.Update"});
}

TEST(ProcedureComponentTest, StartNeedsARegisteredEntrance) {
  Machine none;
  Fsm bare;
  EXPECT_THROW(bare.Start(), InvalidOperationError);  // no entrance set
  // An unknown entrance is accepted here and refused only by the start, before any OnInit has run.
  none.service->SetEntranceProcedure<Unregistered>();
  try {
    none.service->StartProcedure();
    ADD_FAILURE() << "started with an unregistered entrance";
  } catch (const InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("Unregistered"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(none.trace.empty());
  none.service->SetEntranceProcedure<C>();  // a failed start can be retried
  none.service->StartProcedure();
  EXPECT_EQ(none.service->CurrentProcedure(), none.c);
}

TEST(ProcedureComponentTest, CallbackErrorsReachTheFrameReportAndLeaveTheMachineUsable) {
  // OnUpdate throws after requesting a change: the error is reported, the change dropped.
  Machine m;
  m.Started();
  bool failUpdate = true, failLeave = true;
  m.a->onUpdate = [&](Fsm& f) {
    // std::exchange returns the old flag and clears it, so the hook throws in the first frame
    // only. The second frame then shows that the request for B was not kept.
    if (!std::exchange(failUpdate, false)) return;
    m.a->Go<B>(f);
    throw std::runtime_error("update failed");
  };
  m.Frame();
  m.Frame();
  EXPECT_EQ(m.errors, std::vector<std::string>{"Update: update failed"});
  EXPECT_EQ(m.trace, (Trace{"P1.Update", "P1.Update"}));
  EXPECT_EQ(m.service->CurrentProcedure(), m.a);

  // OnLeave throws: the change is cancelled and the old procedure stays current.
  m.trace.clear();
  m.a->onLeave = [&](Fsm&) {
    if (std::exchange(failLeave, false)) throw std::runtime_error("leave failed");
  };
  // Called outside a frame, the change throws to its caller and does not go through the error
  // handler.
  EXPECT_THROW(m.service->ChangeProcedure<B>(), std::runtime_error);
  EXPECT_EQ(m.service->CurrentProcedure(), m.a);
  m.service->ChangeProcedure<B>();  // and a later change works
  // P1.Leave appears twice, once for the cancelled change and once for the one that succeeded.
  EXPECT_EQ(m.trace, (Trace{"P1.Leave", "P1.Leave", "P2.Enter"}));

  // OnEnter throws: the new procedure is current and is updated from then on.
  m.trace.clear();
  m.c->onEnter = [](Fsm&) { throw std::runtime_error("enter failed"); };
  EXPECT_THROW(m.service->ChangeProcedure<C>(), std::runtime_error);
  EXPECT_EQ(m.service->CurrentProcedure(), m.c);
  m.Frame();
  EXPECT_EQ(m.trace, (Trace{"P2.Leave", "P3.Enter", "P3.Update"}));
}

TEST(ProcedureComponentTest, AChangeLoopIsStoppedWithAClearError) {
  Machine m;
  m.Started();
  m.a->onEnter = [&m](Fsm& f) { m.a->Go<B>(f); };
  m.b->onEnter = [&m](Fsm& f) { m.b->Go<A>(f); };
  try {
    m.service->ChangeProcedure<B>();
    ADD_FAILURE() << "an endless chain of changes was not stopped";
  } catch (const InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("did not settle"), std::string::npos) << e.what();
  }
  // Each change adds two entries, a leave and an enter, so this size means that exactly
  // kMaxChainedChanges changes were made.
  EXPECT_EQ(m.trace.size(), static_cast<std::size_t>(2 * Fsm::kMaxChainedChanges));
  // Which of the two is current depends on whether the limit is odd or even, so the test accepts
  // both.
  ProcedureBase* current = m.service->CurrentProcedure();
  EXPECT_TRUE(current == m.a || current == m.b);
  m.a->onEnter = m.b->onEnter = nullptr;
  m.service->ChangeProcedure<C>();
  EXPECT_EQ(m.service->CurrentProcedure(), m.c);
}

TEST(ProcedureComponentTest, AFailedInitialisationStopsTheStartButNotTheDestruction) {
  Machine m;
  struct Failing : ProcedureBase {
    // Registered last, so the other three are initialised before it throws. It writes no trace
    // entries of its own.
    void OnInit(Fsm&) override { throw std::runtime_error("init failed"); }
  };
  m.service->Add(std::make_unique<Failing>());
  EXPECT_THROW(m.service->StartProcedure(), std::runtime_error);
  EXPECT_EQ(m.trace, (Trace{"P1.Init", "P2.Init", "P3.Init"}));
  EXPECT_EQ(m.service->CurrentProcedure(), nullptr);
  EXPECT_THROW(m.service->ChangeProcedure<B>(), InvalidOperationError);
  m.Frame();  // nothing to update
  m.trace.clear();
  m.Owner().Destroy();
  // No Leave entry, since no procedure was ever entered, yet the three initialised ones are still
  // destroyed.
  EXPECT_EQ(m.trace, (Trace{"P1.Destroy", "P2.Destroy", "P3.Destroy"}));
}

}  // namespace
}  // namespace ruvo::framework
