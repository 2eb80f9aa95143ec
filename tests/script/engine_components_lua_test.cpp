// Cameras, rays and ray-cast hits as scripts see them under Ruvo.Engine.
#include "script/engine_components_lua.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "script/bind/bind.h"
#include "script/engine_values_lua.h"

namespace ruvo::testing {
namespace {

// An empty type that gives scripts a global name, Probe, under which the ray cast function can be
// bound.
struct Probe {};

class EngineComponentsLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bind::BindEngineComponents(env_);
    // The bound function captures the fixture, which is valid because env_ is a member and cannot
    // outlive it. A cast that misses reaches the script as nil.
    bind::Class<Probe>(env_, "Probe").StaticFunction("Cast", [this](const engine::Ray& ray) {
      return engine::Physics::Raycast(engine_.GetScene(), ray);
    });
    // The camera at z = -10 faces +z towards a ball at z = 5. With a radius of 0.5 the ball's near
    // surface lies at z = 4.5, and the distances below follow from these numbers.
    engine::GameObject& eye = engine_.GetScene().CreateGameObject("camera");
    eye.GetTransform().SetPosition({0, 0, -10});
    camera_ = eye.AddComponent<engine::Camera>();
    engine::GameObject& target = engine_.GetScene().CreateGameObject("ball");
    target.GetTransform().SetPosition({0, 0, 5});
    ball_ = target.AddComponent<engine::SphereCollider>();
    env_.SetGlobal("camera", camera_);
  }
  std::vector<bind::LuaValue> Run(const std::string& code) { return env_.DoString(code, "test"); }

  // The engine is declared before the Lua environment and so is destroyed after it. The
  // environment holds the camera as a global, and the camera must not go first.
  engine::Engine engine_;
  bind::LuaEnv env_;
  engine::Camera* camera_ = nullptr;
  engine::SphereCollider* ball_ = nullptr;
};

TEST_F(EngineComponentsLuaTest, ScriptsProjectPointsAndCastRaysThroughTheCamera) {
  // At 200 by 100 pixels the ball's centre projects to the middle of the screen, (100, 50), at
  // depth 5 - (-10) = 15.
  auto r = Run(R"(
    camera.targetWidth = 200
    camera.targetHeight = 100
    local s = camera:WorldToScreenPoint({x = 0, y = 0, z = 5})
    local w = camera:ScreenToWorldPoint({x = 200, y = 100, z = 1})
    local ray = camera:ScreenPointToRay({x = 100, y = 50})
    local hit = Probe.Cast(ray)
    return s.x, s.y, s.z, camera.pixelWidth, camera.aspect, w.y, ray.direction.z,
           ray:GetPoint(2).z, hit.collider.name, hit.collider.radius, hit.distance, hit.point.z,
           hit.normal.z)");
  ASSERT_EQ(r.size(), 13u);
  EXPECT_NEAR(r[0].As<double>(), 100, 1e-3);
  EXPECT_NEAR(r[1].As<double>(), 50, 1e-3);
  EXPECT_NEAR(r[2].As<double>(), 15, 1e-4);
  EXPECT_EQ(r[3].As<int>(), 200);
  EXPECT_NEAR(r[4].As<double>(), 2.0, 1e-6);
  // Pixel y = 100 is the top edge. Half of a 60 degree vertical field of view is 30 degrees, so at
  // depth 1 the point lies tan(30°), about 0.577, above the axis.
  EXPECT_NEAR(r[5].As<double>(), std::tan(30.0 * 3.14159265358979 / 180.0), 1e-4);  // depth 1
  EXPECT_NEAR(r[6].As<double>(), 1, 1e-5);
  EXPECT_NEAR(r[7].As<double>(), -10 + 0.3 + 2, 1e-4);  // from the near plane
  EXPECT_EQ(r[8].As<std::string>(), "ball");
  EXPECT_NEAR(r[9].As<double>(), 0.5, 1e-6);  // shown as the sphere it is
  // The surface is 14.5 from the camera, but the ray starts 0.3 further on at the near plane,
  // which leaves 14.2.
  EXPECT_NEAR(r[10].As<double>(), 14.5 - 0.3, 1e-3);
  EXPECT_NEAR(r[11].As<double>(), 4.5, 1e-3);
  EXPECT_NEAR(r[12].As<double>(), -1, 1e-5);
}

TEST_F(EngineComponentsLuaTest, RaysAndHitsAreTheScriptsOwnValues) {
  // The ray at y = 3 passes above the ball of radius 0.5 and misses. The second hit goes into a
  // global, not a local, so that later Run calls can still reach it.
  auto r = Run(R"(
    local ray = Ruvo.Engine.Ray({x = 0, y = 0, z = -10}, {x = 0, y = 0, z = 4})
    local d = ray.direction
    ray.origin = {x = 0, y = 3, z = -10}
    local miss = Probe.Cast(ray)
    ray.origin = {x = 0, y = 0, z = -10}
    kept = Probe.Cast(ray)
    return d.z, miss == nil, kept.collider.enabled)");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0].As<double>(), 1, 1e-6);  // normalised
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>());

  // The hit refers to the real collider, so an assignment from the script changes the engine's
  // object.
  Run("kept.collider.enabled = false");
  EXPECT_FALSE(ball_->Enabled());
  engine::Object::DestroyImmediate(&ball_->GetGameObject());
  r = Run("return kept.collider == nil, kept.distance");
  EXPECT_TRUE(r[0].As<bool>());  // the hit outlives its collider without dangling
  // This ray started at z = -10 itself, not at the near plane, so the full 14.5 remains. The
  // distance is a stored value and stays readable after the collider is gone.
  EXPECT_NEAR(r[1].As<double>(), 14.5, 1e-3);
}

TEST_F(EngineComponentsLuaTest, RefusedSettingsAreScriptErrors) {
  // 0/0 is NaN in Lua. It compares false with every number, so a range check written as "refuse if
  // too small or too large" would let it through.
  auto r = Run(R"(
    local ok1, e1 = pcall(function() camera.targetWidth = -4 end)
    local ok2, e2 = pcall(function() camera.fieldOfView = 0/0 end)
    local ok3, e3 = pcall(function() Probe.Cast(Ruvo.Engine.Ray({}, {})) end)
    return ok1, tostring(e1), ok2, tostring(e2), ok3, tostring(e3))");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_NE(r[1].As<std::string>().find("target width -4 is negative"), std::string::npos);
  EXPECT_FALSE(r[2].As<bool>());
  EXPECT_NE(r[3].As<std::string>().find("field of view"), std::string::npos);
  EXPECT_FALSE(r[4].As<bool>());
  EXPECT_NE(r[5].As<std::string>().find("non-zero direction"), std::string::npos);
  // The refused assignment must leave the width as it was, not store -4 before raising the error.
  EXPECT_EQ(camera_->TargetWidth(), 0);
}

}  // namespace
}  // namespace ruvo::testing
