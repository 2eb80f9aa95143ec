/*
 * Checks how renderers share, copy and load materials. SharedMaterial hands out the object that
 * was given, so an edit made through it reaches both renderers, while the first GetMaterial call
 * swaps in a private copy for that renderer alone. Setters refuse bad input and keep the earlier
 * value. Documents name a material by its shader, and that name survives a capture and a new
 * parse.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/errors.h"
#include "engine/effects/particle_system_renderer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ui/image.h"

namespace ruvo::engine {
namespace {

TEST(MaterialTest, ACopyChangesAloneWhileSharersSeeEveryChange) {
  Engine engine;
  auto shared = std::make_shared<Material>("Particles/Additive");
  shared->SetFloat("_Glow", 0.5f);
  shared->SetColor("_TintColor", Color::Red);
  auto* a = engine.GetScene().CreateGameObject("a").AddComponent<ParticleSystemRenderer>();
  auto* b = engine.GetScene().CreateGameObject("b").AddComponent<ParticleSystemRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // Through the shared material: both renderers see the change.
  a->SharedMaterial()->SetRenderQueue(RenderQueue::Transparent + 10);
  // Transparent is 3000, so adding 10 gives 3010. Reading it through b proves that a edited the
  // shared object and not a copy.
  EXPECT_EQ(b->SharedMaterial()->GetRenderQueue(), 3010);

  // The renderer's own material is a copy made once, with every value, changing alone.
  std::shared_ptr<Material> own = a->GetMaterial();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->GetMaterial(), own);
  // Once the copy exists it also takes the shared slot of a, so SharedMaterial on a no longer
  // leads to the material that b uses.
  EXPECT_EQ(a->SharedMaterial(), own);
  EXPECT_EQ(own->Name(), "Particles/Additive (Instance)");
  EXPECT_EQ(own->ShaderName(), "Particles/Additive");
  EXPECT_EQ(own->GetRenderQueue(), 3010);
  EXPECT_EQ(own->GetColor("_TintColor"), Color::Red);
  own->SetFloat("_Glow", 1.0f);
  own->SetRenderQueue(RenderQueue::Overlay);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Glow"), 0.5f);
  EXPECT_EQ(shared->GetRenderQueue(), 3010);
  EXPECT_EQ(b->SharedMaterial(), shared);

  // Giving a shared material again drops the copy.
  a->SetSharedMaterial(shared);
  // The test still holds the old copy through own, so a new copy cannot be given the same address
  // and comparing pointers is reliable.
  EXPECT_NE(a->GetMaterial(), own);
}

TEST(MaterialTest, UnsetPropertiesReadNeutralAndBadValuesAreRefused) {
  Material m("UI/Default");
  EXPECT_FALSE(m.HasProperty("_GrayEnable"));
  EXPECT_EQ(m.GetFloat("_GrayEnable"), 0.0f);
  EXPECT_EQ(m.GetColor("_OutlineColor"), Color::Clear);
  m.SetFloat("_GrayEnable", 1.0f);
  EXPECT_TRUE(m.HasProperty("_GrayEnable"));
  EXPECT_EQ(m.GetRenderQueue(), RenderQueue::Geometry);
  EXPECT_THROW(m.SetRenderQueue(-1), ArgumentOutOfRangeError);
  EXPECT_THROW(m.SetRenderQueue(5001), ArgumentOutOfRangeError);
  EXPECT_EQ(m.GetRenderQueue(), RenderQueue::Geometry);
  EXPECT_THROW(m.SetFloat("", 1.0f), ArgumentError);
  EXPECT_THROW(m.SetColor("", Color::White), ArgumentError);
  ParticleSystemRenderer none;
  // With no material assigned there is nothing to copy, so the answer is null and no default
  // material is made.
  EXPECT_EQ(none.GetMaterial(), nullptr);
}

TEST(MaterialTest, DocumentsGiveRenderersAndGraphicsAMaterialOfAShader) {
  Engine engine;
  GameObject& go = Prefab::Parse(R"({"name": "fx", "rectTransform": {}, "components": [
      {"type": "ParticleSystemRenderer", "sortingOrder": 7, "material": "Particles/Add"},
      {"type": "Image", "material": "vendor/ui/Outline"}]})")
                       .Instantiate(engine.GetScene());
  auto* renderer = go.GetComponent<ParticleSystemRenderer>();
  EXPECT_EQ(renderer->SortingOrder(), 7);
  ASSERT_NE(renderer->SharedMaterial(), nullptr);
  EXPECT_EQ(renderer->SharedMaterial()->ShaderName(), "Particles/Add");
  ASSERT_NE(go.GetComponent<Image>()->GetMaterial(), nullptr);
  EXPECT_EQ(go.GetComponent<Image>()->GetMaterial()->ShaderName(), "vendor/ui/Outline");
  // The object is captured, written as JSON and parsed again into the same scene, so the shader
  // name has to come through the text.
  GameObject& copy = Prefab::Parse(Prefab::Capture(go).ToJson()).Instantiate(engine.GetScene());
  EXPECT_EQ(copy.GetComponent<ParticleSystemRenderer>()->MaterialShader(), "Particles/Add");
}

}  // namespace
}  // namespace ruvo::engine
