/*
 * Opens, covers, refocuses and closes UI forms in a real engine running on a temporary folder, and
 * checks which hooks and events result and in what order. Each prefab root carries a probe logic
 * that appends its hook calls to a shared journal, while event handlers copy the opened, failed
 * and closed events into a second list. A test asks the UI component for something, runs frames so
 * that the queued work lands, then compares both lists. The journal and an optional hook callback
 * are globals, because the registry builds the probes and not the test, so the fixture sets the
 * journal before any form exists and clears both after the engine is gone.
 */
#include "framework/ui/ui_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/resource/resource_component.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/ui/ui_events.h"
#include "support/temp_folder.h"

namespace ruvo::framework {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// What the probe logics did, in order: "<form object name> <hook>[ <args>]".
std::vector<std::string>* gJournal = nullptr;
// Runs inside a probe's hook of that name (before the base handling) when set.
std::function<void(const std::string& hook, UIFormLogic&)> gHook;

// Form logic that records its hooks. Hooks that forward to UIFormLogic differ in whether they
// record before or after the base call, which decides what state a throwing or closing gHook
// meets.
class ProbeForm : public UIFormLogic {
 protected:
  // The journal entry is written before gHook runs, so a hook made to throw still leaves its line.
  // gHook gets only the text up to the first space: "OnDepthChanged 2 0 was -1" arrives as
  // "OnDepthChanged".
  void Note(const std::string& what) {
    if (gJournal != nullptr) gJournal->push_back(GetGameObject().Name() + " " + what);
    if (gHook) gHook(what.substr(0, what.find(' ')), *this);
  }
  // Recorded first, so when gHook throws here the base OnInit does not run.
  void OnInit(const std::any& userData) override {
    Note("OnInit");
    UIFormLogic::OnInit(userData);
  }
  // The base runs first, so a gHook that throws or closes the form in OnOpen acts on a form the
  // base has already handled as open.
  void OnOpen(const std::any& userData) override {
    UIFormLogic::OnOpen(userData);
    Note("OnOpen");
  }
  void OnClose(bool isShutdown, const std::any& userData) override {
    UIFormLogic::OnClose(isShutdown, userData);
    Note(isShutdown ? "OnClose shutdown" : "OnClose");
  }
  // Only recorded; the base version is not called. The same holds for OnCover, OnReveal,
  // OnRefocus, OnUpdate and OnDepthChanged.
  void OnRecycle() override { Note("OnRecycle"); }
  void OnPause() override {
    UIFormLogic::OnPause();
    Note("OnPause");
  }
  void OnResume() override {
    UIFormLogic::OnResume();
    Note("OnResume");
  }
  void OnCover() override { Note("OnCover"); }
  void OnReveal() override { Note("OnReveal"); }
  // Marks only whether user data came along, not its value: refocusing with 1 gives "OnRefocus
  // data", without an argument "OnRefocus".
  void OnRefocus(const std::any& userData) override {
    Note("OnRefocus" + std::string(userData.has_value() ? " data" : ""));
  }
  void OnUpdate(float, float) override { Note("OnUpdate"); }
  // A form going from place 0 to place 1 in a group of depth 2 records "OnDepthChanged 2 1 was 0";
  // one that has just opened records "was -1".
  void OnDepthChanged(int groupDepth, int depthInGroup) override {
    // The manager records the new place after the hook.
    Note("OnDepthChanged " + std::to_string(groupDepth) + " " + std::to_string(depthInGroup) +
         " was " + std::to_string(DepthInUIGroup()));
  }
};

// The registry is global to the process and SetUp runs for each test, so the type is added only
// when it is not found yet.
void RegisterProbe() {
  auto& registry = engine::ComponentRegistry::Global();
  if (registry.Find("UIProbeForm") == nullptr) {
    registry.Add(engine::ComponentTypeBuilder<ProbeForm>("UIProbeForm").OnePerObject());
  }
}

// Keeps the depths a group passes to its helper in call order, so a test can check both the first
// depth and later changes.
class RecordingHelper : public UIGroupHelperBase {
 public:
  std::vector<int> depths;
  void SetDepth(int depth) override { depths.push_back(depth); }
};

// One received event. The logic is set for "opened" only; message holds the error text for
// "failed", the asset name for "closed" and nothing for "opened".
struct Seen {
  std::string kind;
  int serial = 0;
  UIFormLogic* logic = nullptr;
  std::string message;
  std::any userData;
};

// The raw component pointers belong to objects in the engine's scene and are valid only until eng
// is reset or replaced.
class UIComponentTest : public ::testing::Test {
 protected:
  testing::TempFolder dir;
  fs::path ro = dir / "ro";
  std::vector<std::string> journal;
  std::vector<Seen> seen;
  LogCapture log;
  // Held by pointer so that TearDown and the teardown test can destroy the engine at a chosen
  // moment, while the journal and the log still exist.
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  std::shared_ptr<MainThreadQueue> queue;
  EventComponent* events = nullptr;
  UIComponent* ui = nullptr;

  static constexpr const char* kA = "Assets/UI/A.prefab";
  static constexpr const char* kB = "Assets/UI/B.prefab";
  static constexpr const char* kC = "Assets/UI/C.prefab";

  // The journal pointer is set before a form can be built, and the streaming path is the folder
  // Write fills, so "Assets/UI/A.prefab" is found below it.
  void SetUp() override {
    RegisterProbe();
    gJournal = &journal;
    eng->GetApplication().SetStreamingAssetsPath(ro.string());
    eng->GetApplication().SetPersistentDataPath((dir / "rw").string());
    // The root is named after its letter, which is what journal entries begin with: prefab A gives
    // "A OnInit".
    for (const char* name : {"A", "B", "C"}) {
      Write(std::string("Assets/UI/") + name + ".prefab",
            std::string(R"({"name": ")") + name +
                R"(", "components": [{"type": "UIProbeForm"}], "children": [{"name": "Panel"}]})");
    }
    auto& go = eng->GetScene().CreateGameObject("Framework");
    queue = go.AddComponent<MainThreadQueueComponent>()->Queue();
    // Makes an opening land in the very next frame, which Opened and most exact expectations here
    // depend on. The real-time test switches it off and has to poll.
    queue->SetFixedStepDelivery(true);
    events = go.AddComponent<EventComponent>();
    // Lets the loose prefab files written above be loaded by their asset paths.
    go.AddComponent<ResourceComponent>()->SetEditorResourceMode(true);
    ui = go.AddComponent<UIComponent>();
    // The depth 2 given here is the first number in the "OnDepthChanged 2 ..." entries of the
    // tests that use this group.
    ASSERT_TRUE(ui->AddUIGroup("Default", 2));
    Subscribe<OpenUIFormSuccessEventArgs>([this](const OpenUIFormSuccessEventArgs& e) {
      seen.push_back({"opened", e.SerialId(), e.UIForm(), "", e.UserData()});
    });
    Subscribe<OpenUIFormFailureEventArgs>([this](const OpenUIFormFailureEventArgs& e) {
      seen.push_back({"failed", e.SerialId(), nullptr, e.ErrorMessage(), e.UserData()});
    });
    Subscribe<CloseUIFormCompleteEventArgs>([this](const CloseUIFormCompleteEventArgs& e) {
      seen.push_back({"closed", e.SerialId(), nullptr, e.UIFormAssetName(), e.UserData()});
    });
  }

  // The engine goes first, since destroying it may still run probe hooks that use both globals.
  // They are then cleared because they outlive the fixture; a journal pointer left behind would
  // lead the next probe into a destroyed vector.
  void TearDown() override {
    eng.reset();
    gJournal = nullptr;
    gHook = nullptr;
  }

  // The handler is registered under E's own event id, and that is what allows it to cast the
  // general arguments to E.
  template <class E>
  void Subscribe(std::function<void(const E&)> f) {
    events->Subscribe(E::EventId(), EventHandler([f](const EventSender&, const GameEventArgs& a) {
                        f(static_cast<const E&>(a));
                      }));
  }
  // A failed assertion here ends only Write, not its caller, though the test is still marked as
  // failed.
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(ruvo::testing::WriteTextFile(ro / name, text));
  }
  // A frame counts as 1/60 second, so Step(10) moves engine time on by about 0.17 s.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng->Step(1.0f / 60.0f);
  }
  // Opens and lets the opening land; returns its serial id.
  int Opened(const char* asset, bool pauseCovered = false, const std::string& group = "Default") {
    // The id is returned even when the opening fails or the form closes itself during the frame;
    // callers check HasUIForm where that matters.
    const int serial = ui->OpenUIForm(asset, group, 0, pauseCovered);
    Step();
    return serial;
  }
  // Empties the journal and returns its entries without the OnUpdate ones, which come with each
  // frame and would blur the order of the other hooks. Tests that count updates read the journal
  // directly instead.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    for (std::string& s : std::exchange(journal, {})) {
      if (s.find("OnUpdate") == std::string::npos) out.push_back(std::move(s));
    }
    return out;
  }
  // Gives the events as "<kind> <serial>", such as "opened 1", in the order they arrived.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const Seen& s : seen) out.push_back(s.kind + " " + std::to_string(s.serial));
    return out;
  }
};

TEST_F(UIComponentTest, AnOpeningLandsInTheNextFrameWithInitOpenAndDepthThenItsEvent) {
  Step();
  const std::int64_t asked = eng->GetTime().FrameCount();
  const int first = ui->OpenUIForm(kA, "Default", 0, false, std::string("args"));
  const int second = ui->OpenUIForm(kB, "Default");
  EXPECT_EQ(second, first + 1);
  // The call itself only registers the request: no hook has run, and the form counts as loading,
  // by id and by asset name, but not as open.
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(ui->IsLoadingUIForm(first));
  EXPECT_TRUE(ui->IsLoadingUIForm(kB));
  EXPECT_FALSE(ui->HasUIForm(first));
  EXPECT_THAT(ui->GetAllLoadingUIFormSerialIds(), ElementsAre(first, second));

  Step();
  EXPECT_EQ(eng->GetTime().FrameCount(), asked + 1);
  // Each form gets all its opening hooks before the next one starts. A is covered only after B has
  // its place, and the updates then go from the top form down, covered A included.
  EXPECT_THAT(journal, ElementsAre("A OnInit", "A OnOpen", "A OnDepthChanged 2 0 was -1",
                                   "B OnInit", "B OnOpen", "B OnDepthChanged 2 1 was -1",
                                   "A OnCover", "B OnUpdate", "A OnUpdate"));
  UIFormLogic* a = ui->GetUIForm(first);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->SerialId(), first);
  EXPECT_EQ(a->UIFormAssetName(), kA);
  EXPECT_EQ(a->Group(), ui->GetUIGroup("Default"));
  EXPECT_EQ(a->DepthInUIGroup(), 0);
  EXPECT_TRUE(a->Covered());
  EXPECT_FALSE(a->Paused());
  EXPECT_TRUE(a->GetGameObject().ActiveInHierarchy());
  EXPECT_TRUE(ui->IsValidUIForm(a));
  EXPECT_EQ(ui->GetUIForm(kA), a);
  EXPECT_EQ(ui->GetUIGroup("Default")->CurrentUIForm(), ui->GetUIForm(second));
  // Instances are placed in the scene under "UI Form Instances/<group>/<name>".
  EXPECT_EQ(eng->GetScene().Find("UI Form Instances/Default/A"), &a->GetGameObject());
  EXPECT_THAT(Kinds(),
              ElementsAre("opened " + std::to_string(first), "opened " + std::to_string(second)));
  // The event hands back the same logic and the user data passed to OpenUIForm, and it has arrived
  // within the frame that opened the form.
  EXPECT_EQ(seen[0].logic, a);
  EXPECT_EQ(std::any_cast<std::string>(seen[0].userData), "args");
}

// Covering with and without pause, then revealing: the orders scripts see.
TEST_F(UIComponentTest, CoverPauseCloseRevealResumeInOrder) {
  // The expected entries while B opens over A and while B closes again, for one value of B's pause
  // flag.
  struct Case {
    bool pause;
    std::vector<std::string> open;
    std::vector<std::string> close;
  };
  const std::vector<Case> cases = {
      {false,
       {"B OnInit", "B OnOpen", "B OnDepthChanged 2 1 was -1", "A OnCover"},
       {"B OnCover", "B OnPause", "B OnClose", "B OnRecycle", "A OnReveal"}},
      // The second round reuses the pooled instances of the first: no OnInit.
      {true,
       {"B OnOpen", "B OnDepthChanged 2 1 was -1", "A OnCover", "A OnPause"},
       {"B OnCover", "B OnPause", "B OnClose", "B OnRecycle", "A OnResume", "A OnReveal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause ? "pausing" : "covering");
    const int a = Opened(kA);
    // Throws away A's own opening entries, which differ between the rounds, so that the next Take
    // holds only what opening B caused.
    Take();
    const int b = Opened(kB, c.pause);
    EXPECT_THAT(Take(), ::testing::ElementsAreArray(c.open));
    EXPECT_EQ(ui->GetUIForm(a)->Paused(), c.pause);
    // A paused form is hidden and gets no updates.
    EXPECT_EQ(ui->GetUIForm(a)->GetGameObject().ActiveSelf(), !c.pause);
    journal.clear();
    Step();
    // Counts the updates of a single frame: B and the covered A make 2, but a paused A gets none,
    // leaving 1.
    EXPECT_EQ(journal.size(), c.pause ? 1u : 2u);
    journal.clear();
    seen.clear();

    // The close hooks run inside the call, so they are compared before a frame is run. B is itself
    // covered and paused before OnClose, and A comes back only after B is recycled. The closed
    // event is checked after the next Step.
    EXPECT_TRUE(ui->CloseUIForm(b, 5));
    EXPECT_THAT(Take(), ::testing::ElementsAreArray(c.close));
    EXPECT_FALSE(ui->HasUIForm(b));
    EXPECT_TRUE(ui->GetUIForm(a)->GetGameObject().ActiveSelf());
    EXPECT_FALSE(ui->GetUIForm(a)->Covered());
    Step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "closed");
    EXPECT_EQ(seen[0].serial, b);
    EXPECT_EQ(seen[0].message, kB);
    EXPECT_EQ(std::any_cast<int>(seen[0].userData), 5);
    // Closes A too, so the next round starts with an empty stack and both instances in the pool.
    // The Step delivers the closed event before the lists are cleared.
    ui->CloseAllLoadedUIForms();
    Step();
    journal.clear();
    seen.clear();
  }
}

TEST_F(UIComponentTest, APausingFormPausesEveryFormBelowAndAGroupPauseAllOfThem) {
  Opened(kA);
  Opened(kB, true);
  Take();
  const int c = Opened(kC);
  // C does not pause: B below it is covered only; A stays paused by B.
  EXPECT_THAT(Take(),
              ElementsAre("C OnInit", "C OnOpen", "C OnDepthChanged 2 2 was -1", "B OnCover"));
  // The group pause adds only what a form does not have yet: C is covered and paused, B was
  // covered already and is just paused, and A, already covered and paused, hears nothing.
  ui->GetUIGroup("Default")->SetPause(true);
  EXPECT_THAT(Take(), ElementsAre("C OnCover", "C OnPause", "B OnPause"));
  // The reverse keeps what the stack still demands: C resumes and is revealed, B resumes but stays
  // covered by C, and A stays paused because of B.
  ui->GetUIGroup("Default")->SetPause(false);
  EXPECT_THAT(Take(), ElementsAre("C OnResume", "C OnReveal", "B OnResume"));
  EXPECT_TRUE(ui->GetUIForm(c)->GetGameObject().ActiveSelf());
}

TEST_F(UIComponentTest, RefocusMovesAFormToTheTopThenCallsOnRefocus) {
  const int a = Opened(kA);
  Opened(kB);
  Take();
  EXPECT_TRUE(ui->RefocusUIForm(ui->GetUIForm(a), 1));
  // The stack goes from A 0, B 1 to B 0, A 1. Forms are told from the new top down, each its place
  // first and its cover state second; OnRefocus comes last, when the stack is settled.
  EXPECT_THAT(Take(), ElementsAre("A OnDepthChanged 2 1 was 0", "A OnReveal",
                                  "B OnDepthChanged 2 0 was 1", "B OnCover", "A OnRefocus data"));
  EXPECT_EQ(ui->GetUIGroup("Default")->CurrentUIForm(), ui->GetUIForm(a));
  // Refocusing the top form keeps the stack and only tells the form.
  EXPECT_TRUE(ui->RefocusUIForm(a));
  EXPECT_THAT(Take(), ElementsAre("A OnRefocus"));
  log.Clear();
  // An id that is not open gives false and a warning, not an exception.
  EXPECT_FALSE(ui->RefocusUIForm(999));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Refocus UI form 999 refused: the form is not open."));
}

TEST_F(UIComponentTest, DepthChangesReachEveryFormAndTheHelper) {
  std::vector<RecordingHelper*> helpers;
  // The factory serves groups added after it is set. "Default" exists already, so adding "Popup"
  // makes exactly one helper.
  ui->SetUIGroupHelperFactory([&](engine::GameObject& go) {
    helpers.push_back(go.AddComponent<RecordingHelper>());
    return helpers.back();
  });
  ASSERT_TRUE(ui->AddUIGroup("Popup", 4));
  ASSERT_EQ(helpers.size(), 1u);
  // The helper is told the depth as soon as the group is added, not only on later changes.
  EXPECT_THAT(helpers[0]->depths, ElementsAre(4));
  EXPECT_EQ(ui->GetUIGroup("Popup")->Helper(), helpers[0]);

  const int a = Opened(kA, false, "Popup");
  Opened(kB, false, "Popup");
  Opened(kC, false, "Popup");
  Take();
  ui->GetUIGroup("Popup")->SetDepth(7);
  // A new group depth goes to the helper and to each form from the top down. The places 2, 1 and 0
  // stay the same, which is why C reads "7 2 was 2".
  EXPECT_THAT(helpers[0]->depths, ElementsAre(4, 7));
  EXPECT_THAT(Take(), ElementsAre("C OnDepthChanged 7 2 was 2", "B OnDepthChanged 7 1 was 1",
                                  "A OnDepthChanged 7 0 was 0"));
  // Closing the bottom form moves the ones above it down.
  ui->CloseUIForm(a);
  // A was already covered, so it goes straight to OnPause without an OnCover. C and B then drop
  // from 2 to 1 and from 1 to 0.
  EXPECT_THAT(Take(), ElementsAre("A OnPause", "A OnClose", "A OnRecycle",
                                  "C OnDepthChanged 7 1 was 2", "B OnDepthChanged 7 0 was 1"));
}

TEST_F(UIComponentTest, AReopenedFormReusesItsPooledInstanceWithoutInitInTheNextFrame) {
  const int first = Opened(kA);
  UIFormLogic* logic = ui->GetUIForm(first);
  engine::GameObject* instance = &logic->GetGameObject();
  ui->CloseUIForm(first);
  EXPECT_FALSE(instance->ActiveSelf());
  EXPECT_EQ(ui->PooledInstanceCount(), 1);
  Step();
  Take();
  // Taken while the closed instance sits in the pool; an equal count after reopening shows that no
  // second instance was built.
  const std::size_t objects = eng->GetScene().ObjectCount();
  const std::int64_t asked = eng->GetTime().FrameCount();
  const int again = ui->OpenUIForm(kA, "Default");
  EXPECT_NE(again, first);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(ui->PooledInstanceCount(), 0);  // reserved
  Step();
  EXPECT_EQ(eng->GetTime().FrameCount(), asked + 1);
  EXPECT_THAT(Take(), ElementsAre("A OnOpen", "A OnDepthChanged 2 0 was -1"));
  // The same logic object now answers to the new serial id. The old id stays dead, so holding it
  // cannot reach or close the reopened form.
  EXPECT_EQ(ui->GetUIForm(again), logic);
  EXPECT_EQ(logic->SerialId(), again);
  EXPECT_TRUE(instance->ActiveSelf());
  EXPECT_EQ(eng->GetScene().ObjectCount(), objects);
  EXPECT_FALSE(ui->HasUIForm(first));
  EXPECT_FALSE(ui->CloseUIForm(first));

  // A second opening of an asset in use builds a second instance.
  const int other = Opened(kA);
  // The first instance is open and so not in the pool, which is why the same asset gets another
  // one.
  EXPECT_NE(ui->GetUIForm(other), logic);
  EXPECT_EQ(ui->GetUIForms(kA).size(), 2u);
}

TEST_F(UIComponentTest, ThePoolKeepsItsCapacityAndLetsExpiredInstancesGo) {
  ui->SetInstanceCapacity(1);
  const int a = Opened(kA);
  const int b = Opened(kB);
  // Life references are taken while the forms are open, because after the close the pool may
  // destroy the instances and a plain pointer could not be asked.
  const LifeRef aLife = ui->GetUIForm(a)->GetGameObject().Life();
  const LifeRef bLife = ui->GetUIForm(b)->GetGameObject().Life();
  ui->CloseUIForm(a);
  ui->CloseUIForm(b);
  // The instance unused longest makes room.
  EXPECT_EQ(ui->PooledInstanceCount(), 1);
  EXPECT_FALSE(aLife.Alive());
  EXPECT_TRUE(bLife.Alive());

  // Ten frames are about 0.17 s, below both the 0.25 s expiry and the 0.5 s interval, so B
  // survives. Forty more make about 0.83 s, past both, and B is released.
  ui->SetInstanceAutoReleaseInterval(0.5f);
  ui->SetInstanceExpireTime(0.25f);
  Step(10);
  EXPECT_TRUE(bLife.Alive());
  Step(40);
  EXPECT_FALSE(bLife.Alive());
  EXPECT_EQ(ui->PooledInstanceCount(), 0);
  // The asset went back with its last instance; a new opening loads and builds it again.
  const int again = Opened(kB);
  EXPECT_THAT(Take(), ::testing::Contains("B OnInit"));
  EXPECT_TRUE(ui->HasUIForm(again));
}

TEST_F(UIComponentTest, InRealTimeAPooledOpeningLandsAtTheNextDrainNotInTheCall) {
  queue->SetFixedStepDelivery(false);
  const int first = ui->OpenUIForm(kA, "Default");
  // Without fixed-step delivery the load finishes at a time of its own, so frames are run with
  // short sleeps until the form is there, for at most 2000 tries.
  for (int i = 0; i < 2000 && !ui->HasUIForm(first); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(ui->HasUIForm(first));
  ui->CloseUIForm(first);
  Take();
  // The pooled instance needs no load, so a single frame is enough here, yet the hooks still do
  // not run inside the call.
  const int again = ui->OpenUIForm(kA, "Default");
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(ui->HasUIForm(again));
  Step();
  EXPECT_THAT(Take(), ElementsAre("A OnOpen", "A OnDepthChanged 2 0 was -1"));
}

TEST_F(UIComponentTest, ClosingALoadingFormDropsItSilently) {
  const int loading = ui->OpenUIForm(kA, "Default");
  EXPECT_TRUE(ui->CloseUIForm(loading));
  EXPECT_FALSE(ui->IsLoadingUIForm(loading));
  // Runs frames past the point where the load would have landed, to show that the dropped opening
  // brings no hooks, no event and no pooled instance.
  Step(2);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(ui->PooledInstanceCount(), 0);
  EXPECT_EQ(eng->GetScene().Find("UI Form Instances/UI Form Pool/A"), nullptr);

  // A reserved pooled instance goes back to the pool.
  const int a = Opened(kA);
  ui->CloseUIForm(a);
  Take();
  const int reserved = ui->OpenUIForm(kA, "Default");
  const int b = ui->OpenUIForm(kB, "Default");
  ui->CloseAllLoadingUIForms();
  // Only A had an instance to give back. B was still loading for the first time, so the pool holds
  // 1 and not 2.
  EXPECT_EQ(ui->PooledInstanceCount(), 1);
  Step(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(ui->HasUIForm(reserved));
  EXPECT_FALSE(ui->HasUIForm(b));
  // The only events come from the form that was really open; the cancelled requests raise neither
  // a failure nor a close.
  EXPECT_THAT(Kinds(), ElementsAre("opened " + std::to_string(a), "closed " + std::to_string(a)));
}

TEST_F(UIComponentTest, FailuresWarnRaiseTheEventAndLeaveNothingOpen) {
  // Bad has a key the prefab reader rejects, Plain is readable but has no form logic, and Throws
  // is a good prefab whose hook is made to fail.
  Write("Assets/UI/Bad.prefab", R"({"name": "Bad", "colour": 1})");
  Write("Assets/UI/Plain.prefab", R"({"name": "Plain"})");
  Write("Assets/UI/Throws.prefab",
        R"({"name": "Throws", "components": [{"type": "UIProbeForm"}]})");
  struct Case {
    std::string asset;
    std::string group;
    std::string hook;  // the probe hook that throws
    std::string fragment;
    LogLevel level;
  };
  // Requests that fail before a hook runs are logged as warnings; an exception out of OnInit or
  // OnOpen is logged as an error.
  const std::vector<Case> cases = {
      {kA, "Nope", "", "the UI group 'Nope' does not exist", LogLevel::Warning},
      {"", "Default", "", "the asset name is empty", LogLevel::Warning},
      {"Assets/UI/Missing.prefab", "Default", "", "cannot load the asset", LogLevel::Warning},
      {"Assets/UI/Bad.prefab", "Default", "", "is not a valid prefab", LogLevel::Warning},
      {"Assets/UI/Plain.prefab", "Default", "", "has no UIFormLogic on its root",
       LogLevel::Warning},
      {"Assets/UI/Throws.prefab", "Default", "OnInit", "OnInit failed: boom", LogLevel::Error},
      {"Assets/UI/Throws.prefab", "Default", "OnOpen", "OnOpen failed: boom", LogLevel::Error},
  };
  // Stays open through all the cases, so a failed opening that left the stack changed would show
  // as a wrong form count or a covered B.
  const int under = Opened(kB);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset + " / " + c.fragment);
    log.Clear();
    seen.clear();
    journal.clear();
    // The name check keeps the throw away from the form below, which runs hooks of its own in the
    // same frames.
    gHook = [&](const std::string& hook, UIFormLogic& logic) {
      if (hook == c.hook && logic.GetGameObject().Name() == "Throws") {
        throw InvalidOperationError("boom");
      }
    };
    const std::size_t objects = eng->GetScene().ObjectCount();
    const int serial = ui->OpenUIForm(c.asset, c.group, 0, false, 9);
    Step(2);
    EXPECT_FALSE(ui->HasUIForm(serial));
    EXPECT_FALSE(ui->IsLoadingUIForm(serial));
    EXPECT_TRUE(log.Contains(c.level, "Open UI form " + std::to_string(serial)));
    EXPECT_TRUE(log.Contains(c.level, c.fragment));
    EXPECT_FALSE(log.Contains(".."));  // a passed-on message keeps one full stop
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "failed");
    EXPECT_EQ(seen[0].serial, serial);
    EXPECT_THAT(seen[0].message, HasSubstr(c.fragment));
    EXPECT_EQ(std::any_cast<int>(seen[0].userData), 9);
    // Nothing half open: the stack is as it was and no instance is left behind.
    EXPECT_EQ(ui->GetUIGroup("Default")->UIFormCount(), 1);
    EXPECT_FALSE(ui->GetUIForm(under)->Covered());
    // An instance whose hook threw is destroyed rather than pooled, so both the object count and
    // the pool are as before.
    EXPECT_EQ(eng->GetScene().ObjectCount(), objects);
    EXPECT_EQ(ui->PooledInstanceCount(), 0);
  }
  // The lambda refers to a case of the loop above, so it is removed before another form opens.
  gHook = nullptr;
  // Still usable.
  const int c = Opened(kC);
  EXPECT_TRUE(ui->HasUIForm(c));
}

TEST_F(UIComponentTest, RefusedCallsWarnAndChangeNothing) {
  const int a = Opened(kA);
  ui->CloseUIForm(a);
  log.Clear();
  EXPECT_FALSE(ui->CloseUIForm(a));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Close UI form " + std::to_string(a) +
                                             " refused: the form is not open or loading."));
  // The cast picks the overload that takes a form pointer; a null form is refused with false.
  EXPECT_FALSE(ui->CloseUIForm(static_cast<const UIFormLogic*>(nullptr)));
  EXPECT_FALSE(ui->AddUIGroup("Default"));
  EXPECT_FALSE(ui->AddUIGroup(""));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Add UI group 'Default' refused: the name is taken."));
  // A value out of range throws, unlike the refusals above, which return false.
  EXPECT_THROW(ui->SetInstanceCapacity(-1), ArgumentOutOfRangeError);
}

TEST_F(UIComponentTest, AFormClosedByItsOwnOpenHookRaisesOnlyItsCloseEvent) {
  Opened(kA);
  Take();
  // B closes itself as soon as it opens; the opening then raises no success event.
  gHook = [&](const std::string& hook, UIFormLogic& logic) {
    // Closes the form from inside its own opening, through the service the logic already knows at
    // this point.
    if (hook == "OnOpen" && logic.GetGameObject().Name() == "B") {
      logic.Service()->CloseUIForm(&logic);
    }
  };
  seen.clear();
  const int b = Opened(kB);
  gHook = nullptr;
  EXPECT_FALSE(ui->HasUIForm(b));
  EXPECT_EQ(ui->GetUIGroup("Default")->UIFormCount(), 1);
  // A is uncovered again although B had been opening over it, so the aborted opening leaves the
  // stack consistent.
  EXPECT_FALSE(ui->GetUIGroup("Default")->CurrentUIForm()->Covered());
  Step();
  EXPECT_THAT(Kinds(), ElementsAre("closed " + std::to_string(b)));
}

TEST_F(UIComponentTest, AThrowingStackHookIsLoggedAndTheStackStillChanges) {
  const int a = Opened(kA);
  // Fails only A's stack and update hooks. Unlike a throw from OnInit or OnOpen, this must not
  // undo anything.
  gHook = [&](const std::string& hook, UIFormLogic& logic) {
    if (logic.GetGameObject().Name() == "A" && (hook == "OnCover" || hook == "OnUpdate")) {
      throw InvalidOperationError("bad cover");
    }
  };
  log.Clear();
  const int b = Opened(kB);
  gHook = nullptr;
  EXPECT_TRUE(
      log.Has(LogLevel::Error, "UI form " + std::to_string(a) + ": OnCover failed: bad cover"));
  EXPECT_TRUE(
      log.Has(LogLevel::Error, "UI form " + std::to_string(a) + ": OnUpdate failed: bad cover"));
  // The cover state holds even though the hook threw, and B's opening still completes with its
  // success event.
  EXPECT_TRUE(ui->GetUIForm(a)->Covered());
  EXPECT_TRUE(ui->HasUIForm(b));
  EXPECT_THAT(Kinds(), ElementsAre("opened " + std::to_string(a), "opened " + std::to_string(b)));
}

TEST_F(UIComponentTest, TeardownWithFormsOpenAndLoadingLogsNoError) {
  // The first round destroys the fixture's engine outright; the second builds a new one and calls
  // Quit before destroying it.
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "destroy");
    if (quit) {
      journal.clear();
      seen.clear();
      // The previous round reset eng, so the component pointers are stale and are fetched again
      // below. No handlers are subscribed here, as this test looks at hooks and the log only.
      eng = std::make_unique<engine::Engine>();
      eng->GetApplication().SetStreamingAssetsPath(ro.string());
      auto& go = eng->GetScene().CreateGameObject("Framework");
      go.AddComponent<MainThreadQueueComponent>()->Queue()->SetFixedStepDelivery(true);
      events = go.AddComponent<EventComponent>();
      go.AddComponent<ResourceComponent>()->SetEditorResourceMode(true);
      ui = go.AddComponent<UIComponent>();
      ui->AddUIGroup("Default", 2);
    }
    Opened(kA);
    const int b = Opened(kB, true);
    ui->CloseUIForm(b);  // pooled
    Opened(kC, true);
    ui->OpenUIForm(kB, "Default");  // loading (reserved)
    // No frame runs after this request, so the missing asset is still pending at teardown and must
    // not be reported as a failure.
    ui->OpenUIForm("Assets/UI/Missing.prefab", "Default");
    Take();
    log.Clear();
    if (quit) {
      eng->Quit();
      // C is on top, so it is covered and paused before closing. A was already covered and paused
      // by C and only closes. B's reserved instance was not open and gets no hook.
      EXPECT_THAT(Take(), ElementsAre("C OnCover", "C OnPause", "C OnClose shutdown",
                                      "A OnClose shutdown"));
    }
    eng.reset();
    if (!quit) {
      // Destroyed with the scene: instances made after the manager go first, with no hooks.
      EXPECT_TRUE(Take().empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  }
}

}  // namespace
}  // namespace ruvo::framework
