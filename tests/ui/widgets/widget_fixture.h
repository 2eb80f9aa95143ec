#pragma once
// A headless engine with an event system and a screen-overlay UI root of 800 x 600 pixels, and
// helpers to place images and drive the pointer frame by frame.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_root.h"
#include "framework/log/log.h"
#include "ui/widgets/widget_types.h"

namespace ruvo::testing {

class WidgetFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  WidgetFixture() {
    ui::RegisterWidgetTypes();
    engine_.GetApplication().GetScreen().width = 800;
    engine_.GetApplication().GetScreen().height = 600;
    events_ = scene_.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    root_ = &engine::CreateUIRoot(scene_);
  }

  /// An image of `size` centred at `centre` (screen pixels) under `parent` (the root if null).
  engine::GameObject& ImageAt(const char* name, engine::Vector2 centre, engine::Vector2 size,
                              engine::GameObject* parent = nullptr) {
    engine::GameObject& go = scene_.CreateGameObject(name, parent != nullptr ? parent : root_);
    auto* rect = go.AddComponent<engine::RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetPosition({centre.x, centre.y, 0});
    go.AddComponent<engine::Image>();
    return go;
  }
  /// Runs `n` frames of the fixed step.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine_.Step(kStep);
  }
  void Move(engine::Vector2 p) {
    input_.Move(p);
    Frames();
  }
  void Press(engine::Vector2 p, engine::PointerButton b = engine::PointerButton::Left) {
    input_.Press(p, b);
    Frames();
  }
  void Release(engine::Vector2 p, engine::PointerButton b = engine::PointerButton::Left) {
    input_.Release(p, b);
    Frames();
  }

  framework::LogCapture log_;
  engine::Engine engine_;
  engine::Scene& scene_ = engine_.GetScene();
  engine::Input& input_ = engine_.GetInput();
  engine::EventSystem* events_ = nullptr;
  engine::GameObject* root_ = nullptr;
};

}  // namespace ruvo::testing
