// Script forms: the callbacks in the manager's order with their arguments, the depth
// arithmetic, a fresh form object at every opening of a pooled instance, the fades, and the
// scripts that give no form: each fails its opening and leaves the manager usable.
#include "ui/lua_ui_form_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "framework/event/event_component.h"
#include "framework/ui/ui_events.h"
#include "framework/ui/ui_group.h"
#include "ui/lua_gui_group_helper.h"
#include "ui/ui_forms_host.h"

namespace ruvo::testing {
namespace {

using framework::LogLevel;

// Starts a host with one form, TestForm, whose script records its callbacks. A test opens it,
// advances frames so the opening takes place, and compares the recorded text from Calls() with the
// expected sequence; ResetCalls() starts a new sequence.
class LuaUIFormLogicTest : public UIFormsHost {
 protected:
  void SetUp() override {
    // Must come before Start, since the index of assets is built there and a form added later is
    // not found.
    AddForm("TestForm", kRecordingFormScript);
    Start();
  }
  // Opens the form from the script side and returns its serial id. `userData` is script source
  // pasted into the call, so "{tag = 'ud'}" becomes a table there, and the default passes nil.
  int Open(const std::string& userData = "nil") {
    return Run("return Ruvo.UIExtension.Open('" + std::string(kForm) + "', 'Main', " + userData +
               ")")[0]
        .As<int>();
  }
};

TEST_F(LuaUIFormLogicTest, CallbacksRunInTheManagersOrderWithTheirArguments) {
  const int first = Open("{tag = 'ud'}");
  EXPECT_EQ(Calls(), "") << "the opening lands in a later frame";
  Frames(1);
  EXPECT_EQ(Calls(), "CInit;CPreOpen:ud;CDepthChanged;");
  Ruvo::LuaUIFormLogic* logic = Form(first);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->UIName(), "TestForm");
  EXPECT_EQ(logic->UIPath(), "game_lua/UI/TestForm/TestForm");
  EXPECT_EQ(
      Run("return Ruvo.Game.UI:GetUIForm(" + std::to_string(first) + ").LastOnOpenArgs.tag")[0]
          .As<std::string>(),
      "ud");
  EXPECT_EQ(logic->CanvasGroup()->Alpha(), 0.0f) << "invisible until FadeIn";

  ResetCalls();
  const int second = Open();  // nil user data is not passed
  Frames(1);
  // The first three calls belong to the new form. CCover is the first form's, which now lies
  // beneath it.
  EXPECT_EQ(Calls(), "CInit;CPreOpen;CDepthChanged;CCover;");
  // Updates are counted in a global of their own; one entry per frame would swamp the recorded
  // sequence.
  EXPECT_GT(Global<int>("updates"), 0);

  ResetCalls();
  ASSERT_TRUE(UI().RefocusUIForm(first));
  // The first form moves to the top and is revealed, the second is covered, and both change depth
  // because they swap places. CRefocus comes last, when the new order is settled.
  EXPECT_EQ(Calls(), "CDepthChanged;CReveal;CDepthChanged;CCover;CRefocus;");

  ResetCalls();
  UI().GetUIGroup("Main")->SetPause(true);
  // The first form is on top and not yet covered, so it gets CCover before CPause. The second was
  // covered already and gets CPause alone.
  EXPECT_EQ(Calls(), "CCover;CPause;CPause;") << "the top form is covered by the pause too";
  ResetCalls();
  UI().GetUIGroup("Main")->SetPause(false);
  // The reverse: both resume, but only the top form is revealed.
  EXPECT_EQ(Calls(), "CResume;CReveal;CResume;");

  ResetCalls();
  // Passing true closes at once, without the fade that a plain Close() runs first. The closing
  // form is covered and paused before CClose, and then the second form is revealed.
  Form(first)->Close(true);
  EXPECT_EQ(Calls(), "CCover;CPause;CClose:false;CReveal;");
  EXPECT_TRUE(Form(first) == nullptr);
  // `logic` can still be read here because closing puts the instance in the pool and does not
  // destroy it; just the script's form object is let go.
  EXPECT_TRUE(logic->mLuaTable.IsNil()) << "closing drops the form object";
  Form(second)->Close(true);
  // Stopped inside the test so that errors raised during shutdown are in the log when the next
  // check reads it. The empty fragment there is part of any message, so a single error of any kind
  // fails the check.
  StopHost();
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "")) << "no error at all";
}

TEST_F(LuaUIFormLogicTest, DepthsFollowTheGroupAndThePlaceInIt) {
  Open();
  const int second = Open();
  Frames(1);
  Ruvo::LuaUIFormLogic* logic = Form(second);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->OriginalDepth(), 5);
  // The group has depth 2, this form is at place 1 with the first form at place 0, and 5 is the
  // form's original depth.
  EXPECT_EQ(logic->Depth(), 20105) << "2 x 10000 + 1 x 100 + 5";
  auto* inner = logic->GetTransform().Find("Inner")->GetGameObject().GetComponent<engine::Canvas>();
  // 20105 + 2: the inner canvas lies 2 above the form's own and must keep that distance, or it
  // would sink behind the form's other content.
  EXPECT_EQ(inner->SortingOrder(), 20107) << "the nested canvas keeps its offset";

  // A new group depth reaches the open forms at once, without a frame in between: 3 x 10000 + 100
  // + 5 = 30105, and 30107 for the inner canvas.
  UI().GetUIGroup("Main")->SetDepth(3);
  EXPECT_EQ(logic->Depth(), 30105);
  EXPECT_EQ(inner->SortingOrder(), 30107);
  auto* helper = dynamic_cast<Ruvo::LuaGuiGroupHelper*>(UI().GetUIGroup("Main")->Helper());
  ASSERT_NE(helper, nullptr);
  // The group's own canvas carries just the group part, 3 x 10000. Without overriding the sorting,
  // a nested canvas would ignore its own order.
  EXPECT_EQ(helper->CachedCanvas()->SortingOrder(), 30000);
  EXPECT_TRUE(helper->CachedCanvas()->OverrideSorting());
}

TEST_F(LuaUIFormLogicTest, EveryOpeningOfAPooledFormGetsAFreshObjectAndCInit) {
  const int first = Open();
  Frames(1);
  Ruvo::LuaUIFormLogic* logic = Form(first);
  Form(first)->Close(true);
  ResetCalls();
  const int again = Open("{tag = 'second'}");
  Frames(1);
  // The same address shows that the pooled instance came back, while the counter and the serial
  // below show that the script object in it is new.
  ASSERT_EQ(Form(again), logic) << "the pooled instance is reused";
  EXPECT_EQ(Calls(), "CInit;CPreOpen:second;CDepthChanged;") << "CInit before CPreOpen again";
  EXPECT_EQ(Global<int>("made"), 2);
  EXPECT_EQ(logic->mLuaTable.Get<int>("serial"), 2) << "a new form object";

  // Dropping the cached object makes the next callback build it anew from the script.
  ResetCalls();
  logic->ClearLuaTableCache();
  EXPECT_TRUE(log_.Contains(LogLevel::Info, "game_lua/UI/TestForm/TestForm"));
  Frames(1);
  // The form is still open, so the rebuilt object gets CInit but no second CPreOpen or
  // CDepthChanged.
  EXPECT_EQ(Calls(), "CInit;") << "OnUpdate set it up again";
  EXPECT_EQ(logic->mLuaTable.Get<int>("serial"), 3);
}

TEST_F(LuaUIFormLogicTest, SetMainFontKeepsTheLastFontGiven) {
  // No form is opened here: the font is held by the class and shared, not kept in a form.
  Run("Ruvo.LuaUIFormLogic.SetMainFont('Sans')");
  EXPECT_EQ(Ruvo::LuaUIFormLogic::MainFont(), "Sans");
  Run("Ruvo.LuaUIFormLogic.SetMainFont(nil)");
  EXPECT_TRUE(log_.Has(LogLevel::Error, "Main font is invalid."));
  EXPECT_EQ(Ruvo::LuaUIFormLogic::MainFont(), "Sans") << "the old one is kept";
}

TEST_F(LuaUIFormLogicTest, FadeInCallsOnOpenFadeDoneOnceAfterItsTime) {
  const int id = Open();
  Frames(1);
  Ruvo::LuaUIFormLogic* logic = Form(id);
  ResetCalls();
  // Without a fade the form is fully visible at once.
  logic->FadeIn(false);
  EXPECT_EQ(logic->CanvasGroup()->Alpha(), 1.0f);
  Frames(30);
  EXPECT_EQ(Calls(), "") << "FadeIn(false) calls nothing";

  // Back to invisible, so that the alpha checked below must come from the fade.
  logic->CanvasGroup()->SetAlpha(0.0f);
  logic->FadeIn(true);
  // A frame is 1/60 s. The fade must still be running after 15 frames and be finished after 20.
  Frames(15);  // 0.25 s
  EXPECT_EQ(Calls(), "");
  EXPECT_GT(logic->CanvasGroup()->Alpha(), 0.5f);
  EXPECT_LT(logic->CanvasGroup()->Alpha(), 1.0f);
  Frames(5);  // 0.333 s
  EXPECT_EQ(Calls(), "OnOpenFadeDone;");
  EXPECT_EQ(logic->CanvasGroup()->Alpha(), 1.0f);
  Frames(30);
  EXPECT_EQ(Calls(), "OnOpenFadeDone;") << "once";
}

TEST_F(LuaUIFormLogicTest, CloseFadesOutFirstAndAResumeCancelsIt) {
  const int id = Open();
  Frames(1);
  Ruvo::LuaUIFormLogic* logic = Form(id);
  logic->FadeIn(false);
  // A plain Close() fades first, so the manager keeps the form until the fade is over.
  // FadeIn(false) above made it visible, which gives the fade something to lower.
  logic->Close();
  Frames(15);
  EXPECT_TRUE(UI().HasUIForm(id)) << "still fading";
  EXPECT_LT(logic->CanvasGroup()->Alpha(), 0.5f);
  Frames(5);
  EXPECT_FALSE(UI().HasUIForm(id)) << "closed after the fade";

  const int other = Open();
  Frames(1);
  logic = Form(other);
  logic->FadeIn(false);
  logic->Close();
  Frames(5);
  // Five frames in, the fade is still under way. Pausing and resuming the group now stops it, and
  // the close that waited for its end goes with it.
  UI().GetUIGroup("Main")->SetPause(true);
  UI().GetUIGroup("Main")->SetPause(false);  // the resume stops the fade
  // 60 frames are a full second, three times what the earlier close needed, so a close that was
  // merely delayed would show.
  Frames(60);
  EXPECT_TRUE(UI().HasUIForm(other)) << "the resume cancelled the close";
  EXPECT_EQ(logic->CanvasGroup()->Alpha(), 0.0f) << "and left it invisible";
}

TEST_F(LuaUIFormLogicTest, GetControlFindsObjectsTransformsAndComponents) {
  const int id = Open();
  Frames(1);
  Ruvo::LuaUIFormLogic* logic = Form(id);
  // The expected objects are found through the transforms directly, independently of GetControl.
  // Paths are relative to the search root and use slashes, as in "Inner/Label".
  engine::Transform* inner = logic->GetTransform().Find("Inner");
  EXPECT_EQ(logic->GetControl("GameObject", "Inner"), &inner->GetGameObject());
  EXPECT_EQ(logic->GetControl("Transform", "Inner/Label"), inner->Find("Label"));
  EXPECT_EQ(logic->GetControl("Slider", "Bar"),
            logic->GetTransform().Find("Bar")->GetGameObject().GetComponent<engine::Slider>());
  // "Label" is not a direct child of the form, so it is found here just because the search starts
  // at `inner`. The last argument says whether a failure is logged.
  EXPECT_EQ(logic->GetControl("Transform", "Label", inner, false), inner->Find("Label"))
      << "below the root given";
  EXPECT_EQ(logic->GetControl("Slider", "Inner"), nullptr) << "a child without that component";
  EXPECT_EQ(logic->GetControl("NoSuchType", "Inner"), nullptr);
  // With an explicit null as third argument the failed lookup gives back the form logic itself.
  // The two-argument call below returns null and logs an error for the same name.
  EXPECT_EQ(logic->GetControl("GameObject", "Nope", nullptr), logic) << "the 3-argument form";
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "Control Error"));
  EXPECT_EQ(logic->GetControl("GameObject", "Nope"), nullptr);
  EXPECT_TRUE(
      log_.Has(LogLevel::Error, "Get UI<TestForm (Ruvo.LuaUIFormLogic)> Control Error: Nope"));
  // The error just checked would otherwise still match the next search of the log.
  log_.Clear();
  EXPECT_EQ(logic->GetControl("GameObject", "Nope", nullptr, false), nullptr);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, "Control Error")) << "not asked to log";
}

// Scripts that give no form object: the opening fails with the message, nothing stays open or
// pooled, and a good form opens afterwards.
TEST(LuaUIFormLogicBadScripts, FailTheOpeningAndLeaveTheManagerUsable) {
  struct Case {
    const char* name;
    const char* script;  // null: no script file
    const char* error;
    bool warned;  // "Import UI Lua Script failed" is logged
  };
  // The import warning belongs to scripts that yield nothing, because the file does not exist or
  // has no return. "return 42" yields a value, so it is not warned about, yet it fails the opening
  // with the same error.
  const Case cases[] = {
      {"NoScript", nullptr, "returned no table", true},
      {"NotATable", "return 42", "returned no table", false},
      {"Nothing", "local x = 1", "returned no table", true},
      {"NoCInit", "return { CPreOpen = function() end }", "UI script not contain function CInit.",
       false},
      {"NewGivesNothing", "return { New = function() end, CInit = function() end }",
       "New returned no form object", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a host of its own, because its script has to be registered before Start. The
    // host is a gtest fixture, so an object made by hand must define TestBody, and the
    // using-declarations make its protected members reachable from here.
    struct Host : UIFormsHost {
      void TestBody() override {}
      using UIFormsHost::AddForm;
      using UIFormsHost::Frames;
      using UIFormsHost::log_;
      using UIFormsHost::Run;
      using UIFormsHost::Start;
      using UIFormsHost::UI;
    } host;
    host.AddForm(c.name, c.script);
    // The good form is registered along with the bad one, so the same running manager can be asked
    // for it after the failure.
    host.AddForm("TestForm", kRecordingFormScript);
    host.Start();
    std::vector<std::string> failures;
    Ruvo::Game::Event()->Subscribe(
        framework::OpenUIFormFailureEventArgs::EventId(),
        framework::EventHandler(
            [&](const framework::EventSender&, const framework::GameEventArgs& e) {
              // The cast relies on the subscription: the handler is registered under this event
              // type's id.
              failures.push_back(
                  static_cast<const framework::OpenUIFormFailureEventArgs&>(e).ErrorMessage());
            }));
    const std::string asset = std::string("Assets/BundleResources/UI/Forms/") + c.name + ".prefab";
    // An id is returned although the opening is bound to fail; the failure arrives as an event
    // during the following frames.
    const int bad = host.UI().OpenUIForm(asset, "Main");
    host.Frames(2);
    EXPECT_FALSE(host.UI().HasUIForm(bad));
    EXPECT_EQ(host.UI().GetUIGroup("Main")->UIFormCount(), 0);
    EXPECT_EQ(host.UI().PooledInstanceCount(), 0) << "the half-built instance is destroyed";
    EXPECT_TRUE(host.log_.Contains(LogLevel::Error, c.error));
    EXPECT_EQ(host.log_.Contains(
                  LogLevel::Warning,
                  std::string("Import UI Lua Script failed: game_lua/UI/") + c.name + "/" + c.name),
              c.warned);
    // Asserted first because the next check reads failures[0]. One failed opening must raise one
    // event, not several.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(c.error), std::string::npos) << failures[0];
    const int good =
        host.UI().OpenUIForm("Assets/BundleResources/UI/Forms/TestForm.prefab", "Main");
    host.Frames(1);
    EXPECT_TRUE(host.UI().HasUIForm(good)) << "the manager still opens forms";
  }
}

TEST_F(LuaUIFormLogicTest, AFormWithoutNewIsItsOwnClassTable) {
  // The script has no New, so the table it returns serves as the form object. It is also stored in
  // the global PlainForm, which lets the checks below look inside it.
  AddForm("Plain", R"lua(
    local Form = { opened = 0 }
    function Form.CInit(self, logic) self.initLogic = logic end
    function Form.CPreOpen(self, ...) self.opened = self.opened + 1; self.args = select("#", ...) end
    PlainForm = Form
    return Form)lua");
  // The index was built at start: this asset is found through a second host.
  StopHost();
  Start();
  const int id = UI().OpenUIForm("Assets/BundleResources/UI/Forms/Plain.prefab", "Main");
  Frames(1);
  ASSERT_NE(Form(id), nullptr);
  // The Controller field and the second argument of CInit must be the same logic object.
  EXPECT_TRUE(Run("return PlainForm.Controller == PlainForm.initLogic")[0].As<bool>());
  EXPECT_EQ(Run("return PlainForm.opened")[0].As<int>(), 1);
  // select("#", ...) counts passed nils too, so 0 means that no argument was given, not that a nil
  // was.
  EXPECT_EQ(Run("return PlainForm.args")[0].As<int>(), 0) << "no user data, nothing passed";
}

}  // namespace
}  // namespace ruvo::testing
