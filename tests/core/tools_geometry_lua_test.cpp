// The geometry helpers' script forms when a module bound the UI rectangle before them, without
// the plain transform as its base: rectangles are still taken as transforms.
#include <gtest/gtest.h>

#include "core/tools_lua.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace Ruvo {
namespace {

namespace bind = ruvo::bind;
using ruvo::engine::RectTransform;

TEST(ToolsGeometryLua, ARectangleBoundWithoutItsBaseIsStillATransform) {
  ruvo::engine::Engine engine;
  bind::LuaEnv env;
  bind::Class<RectTransform>(env, "Ruvo.Engine.RectTransform")
      .Property("anchoredPosition", &RectTransform::AnchoredPosition);
  BindTools(env);
  auto* rect = engine.GetScene().CreateGameObject("Item").AddComponent<RectTransform>();
  env.SetGlobal("rect", rect);
  env.DoString("Ruvo.Tools.SetAnchorPosition(rect, 3, 4)");
  EXPECT_EQ(rect->AnchoredPosition(), (ruvo::engine::Vector2{3, 4}));
  env.DoString("ok = Ruvo.Tools.ScreenScreenTowards(rect, 0, 3, 4, 0, 0.5)");
  EXPECT_TRUE(env.GetGlobal<bool>("ok"));
  EXPECT_THROW(env.DoString("Ruvo.Tools.SetAnchorPosition(42, 3, 4)"), ruvo::ScriptError);
}

}  // namespace
}  // namespace Ruvo
