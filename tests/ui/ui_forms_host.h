#pragma once
// A started host in package mode with its packaged resources initialised, a UI group, and a
// script form asset: a root canvas authored at order 5 with a nested one at 7, and a script
// whose functions append their names and arguments to the global string `calls`.
#include <string>

#include "framework/service/service_list.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/ui/ui_component.h"
#include "game/game.h"
#include "support/host_fixture.h"
#include "ui/lua_ui_form_logic.h"

namespace ruvo::testing {

/// A form prefab whose root carries the script logic; `name` is the root's name.
inline std::string FormPrefab(const std::string& name) {
  return R"({"name": ")" + name + R"(", "layer": "UI", "rectTransform": {},
  "components": [{"type": "Canvas", "sortingOrder": 5}, {"type": "LuaUIFormLogic"}],
  "children": [
    {"name": "Inner", "rectTransform": {}, "components": [{"type": "Canvas", "sortingOrder": 7}],
     "children": [{"name": "Label", "rectTransform": {}, "components": [{"type": "Text"}]}]},
    {"name": "Bar", "rectTransform": {}, "components": [{"type": "Slider"}]}]})";
}

/// A form class with "New"; every callback records itself with its arguments.
inline constexpr const char* kRecordingFormScript = R"lua(
local Form = {}
Form.__index = Form
calls = calls or ""
local function text(v)
  if type(v) == "table" then return v.tag or "table" end
  return tostring(v)
end
local function record(name)
  return function(self, ...)
    assert(getmetatable(self) == Form, name .. ": the form object comes first")
    local parts = { name }
    for i = 1, select("#", ...) do parts[#parts + 1] = text((select(i, ...))) end
    calls = calls .. table.concat(parts, ":") .. ";"
  end
end
function Form.New(logic)
  made = (made or 0) + 1
  return setmetatable({ serial = made, logicSeen = logic }, Form)
end
function Form:CInit(logic)
  assert(self.Controller == logic and self.logicSeen == logic, "CInit gets the logic")
  calls = calls .. "CInit;"
end
for _, f in ipairs({ "CPreOpen", "CClose", "CPause", "CResume", "CCover", "CReveal",
                     "CRefocus", "CDepthChanged", "OnOpenFadeDone" }) do
  Form[f] = record(f)
end
function Form:OnUpdate() updates = (updates or 0) + 1 end
return Form
)lua";

class UIFormsHost : public HostFixture {
 protected:
  static constexpr const char* kForm = "Assets/BundleResources/UI/Forms/TestForm.prefab";

  /// Writes a form asset and its script (plain text; nil script: none).
  void AddForm(const std::string& name, const char* script) {
    WritePackaged("Assets/BundleResources/UI/Forms/" + name + ".prefab", FormPrefab(name));
    if (script != nullptr) {
      WritePackaged("Lua/game_lua/UI/" + name + "/" + name + ".dat", script);
    }
  }
  /// Starts the host and initialises the packaged resources; adds group "Main" at depth 2.
  void Start() {
    StartHost();
    // As the ruvo command runs: work started in a frame lands in the next one.
    framework::ServiceList::Get<framework::MainThreadQueueComponent>()->SetFixedStepDelivery(true);
    bool ready = false;
    Ruvo::Game::Resource()->InitResources([&ready] { ready = true; });
    Frames(1);
    ASSERT_TRUE(ready);
    ASSERT_TRUE(UI().AddUIGroup("Main", 2));
    ResetCalls();
  }
  framework::UIComponent& UI() { return *Ruvo::Game::UI(); }
  Ruvo::LuaUIFormLogic* Form(int serialId) {
    return dynamic_cast<Ruvo::LuaUIFormLogic*>(UI().GetUIForm(serialId));
  }
  std::string Calls() { return Global<std::string>("calls"); }
  void ResetCalls() { Run("calls = ''"); }
};

}  // namespace ruvo::testing
