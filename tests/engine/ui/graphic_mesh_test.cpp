/*
 * Checks when a graphic's mesh is rebuilt, how modifiers reshape it, and which indices and flag
 * values are refused. Changes to an image mark it dirty, and the next engine step turns the marks
 * into one rebuild, during which the enabled modifiers on the same object edit the vertices in
 * turn. The tests read the finished mesh and the rebuild count, so each step of a frame matters to
 * the numbers expected after it. The last tests use the vertex helper and the canvas flags
 * directly, without a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/vertex_helper.h"

namespace ruvo::engine {
namespace {

// Moves every vertex by `offset` and counts its calls.
class Shift : public Component, public MeshModifier {
 public:
  explicit Shift(Vector3 offset) : offset_(offset) {}
  void ModifyMesh(VertexHelper& vh) override {
    ++calls;
    for (int i = 0; i < vh.CurrentVertCount(); ++i) {
      // This is a copy, so the moved vertex has to be written back with SetUIVertex.
      UIVertex v = vh.PopulateUIVertex(i);
      v.position = v.position + offset_;
      vh.SetUIVertex(v, i);
    }
  }
  int calls = 0;

 private:
  Vector3 offset_;
};

// Doubles every vertex position.
class Grow : public Component, public MeshModifier {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    std::vector<UIVertex> stream;
    // The stream holds three vertices per triangle, shared corners repeated, and adding it back
    // replaces the old mesh. A quad of four vertices therefore leaves here with six.
    vh.GetUIVertexStream(stream);
    for (UIVertex& v : stream) v.position = v.position * 2.0f;
    vh.AddUIVertexTriangleStream(stream);
  }
};

class GraphicMeshTest : public ::testing::Test {
 protected:
  GraphicMeshTest() {
    GameObject& root = CreateUIRoot(engine.GetScene());
    GameObject& go = engine.GetScene().CreateGameObject("image", &root);
    rect = go.AddComponent<RectTransform>();
    // The rectangle is centred on its origin, so 100 x 50 puts the corners at x = -50 and 50 and y
    // = -25 and 25.
    rect->SetSizeDelta({100, 50});
    image = go.AddComponent<Image>();
  }
  std::vector<Vector3> Positions() {
    std::vector<Vector3> out;
    for (const UIVertex& v : image->GetMesh().vertices) out.push_back(v.position);
    return out;
  }
  void Frame() { engine.Step(1.0f / 60.0f); }

  Engine engine;
  RectTransform* rect;
  Image* image;
};

using ::testing::ElementsAre;

TEST_F(GraphicMeshTest, TheMeshIsTheRectangleBuiltOnceAfterTheFrameAndOnlyWhenAskedFor) {
  // Adding the component only asks for a build; until a frame has run the mesh is empty.
  EXPECT_TRUE(image->GetMesh().vertices.empty());
  Frame();
  EXPECT_EQ(image->RebuildCount(), 1);
  // The corners run clockwise from the lower left, and the two triangles share the diagonal from
  // vertex 0 to vertex 2.
  EXPECT_THAT(Positions(), ElementsAre(Vector3{-50, -25, 0}, Vector3{-50, 25, 0},
                                       Vector3{50, 25, 0}, Vector3{50, -25, 0}));
  EXPECT_THAT(image->GetMesh().indices, ElementsAre(0, 1, 2, 2, 3, 0));
  EXPECT_EQ(image->GetMesh().vertices[2].uv0, (Vector2{1, 1}));
  Frame();
  EXPECT_EQ(image->RebuildCount(), 1);

  // A new colour, a dirty mark and a new size each give one rebuild at the next frame.
  image->SetColor(Color::Red);
  image->SetVerticesDirty();
  Frame();
  // Two marks within one frame are merged: the count goes from 1 to 2, not to 3.
  EXPECT_EQ(image->RebuildCount(), 2);
  EXPECT_EQ(image->GetMesh().vertices[0].color, Color::Red);
  rect->SetSizeDelta({10, 10});
  Frame();
  EXPECT_EQ(image->RebuildCount(), 3);
  // Vertex 2 is the upper right corner, half of 10 x 10 away from the centre.
  EXPECT_EQ(Positions()[2], (Vector3{5, 5, 0}));

  // A disabled graphic is not rebuilt; enabling it again asks for a build.
  image->SetEnabled(false);
  image->SetVerticesDirty();
  Frame();
  EXPECT_EQ(image->RebuildCount(), 3);
  image->SetEnabled(true);
  Frame();
  EXPECT_EQ(image->RebuildCount(), 4);
}

TEST_F(GraphicMeshTest, ModifiersChangeTheMeshInComponentOrderOnEachDirtyRebuild) {
  // This frame uses up the image's first build. Without it the next frame would run the modifiers
  // and the check for zero calls would fail.
  Frame();
  auto* shift = image->GetGameObject().AddComponent<Shift>(Vector3{10, 0, 0});
  image->GetGameObject().AddComponent<Grow>();
  Frame();
  EXPECT_EQ(shift->calls, 0);  // a modifier alone asks for nothing
  image->SetVerticesDirty();
  Frame();
  // Shift runs first because it was added first: x goes from -50 to -40 and then to -80, and from
  // 50 to 60 and then to 120. Doubling first would give -90 and 110.
  EXPECT_EQ(shift->calls, 1);
  // Shifted, then doubled (as a triangle list of six vertices).
  EXPECT_THAT(Positions(),
              ElementsAre(Vector3{-80, -50, 0}, Vector3{-80, 50, 0}, Vector3{120, 50, 0},
                          Vector3{120, 50, 0}, Vector3{120, -50, 0}, Vector3{-80, -50, 0}));
  EXPECT_THAT(image->GetMesh().indices, ElementsAre(0, 1, 2, 3, 4, 5));

  shift->SetEnabled(false);
  // Rebuild works at once, with no dirty mark or frame. The disabled Shift is skipped, so -50 is
  // only doubled to -100.
  image->Rebuild();
  EXPECT_EQ(shift->calls, 1);
  EXPECT_EQ(Positions()[0], (Vector3{-100, -50, 0}));
}

TEST_F(GraphicMeshTest, AFailingModifierIsReportedAndTheOtherGraphicsStillBuild) {
  struct Broken : Component, MeshModifier {
    // The image's quad has vertices 0 to 3, so index 99 throws in the middle of the rebuild.
    void ModifyMesh(VertexHelper& vh) override { vh.AddTriangle(0, 1, 99); }
  };
  std::vector<std::string> errors;
  engine.SetErrorHandler([&](const CallbackError& e) { errors.push_back(e.message); });
  image->GetGameObject().AddComponent<Broken>();
  GameObject& other = engine.GetScene().CreateGameObject("other", &image->GetGameObject());
  other.AddComponent<RectTransform>();
  auto* second = other.AddComponent<Image>();
  Frame();
  // An ASSERT ends the test here if nothing was reported, so errors[0] is not read from an empty
  // vector.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("vertex index 99"));
  EXPECT_EQ(second->RebuildCount(), 1);
}

TEST(VertexHelperTest, IndicesMustNameVerticesAndStreamsRoundTrip) {
  VertexHelper vh;
  // The helper is still empty, so even index 0 names no vertex.
  EXPECT_THROW(vh.AddTriangle(0, 0, 0), ArgumentOutOfRangeError);
  UIVertex quad[4];
  // Each x equals the vertex's own index, which makes the vertices recognisable in the stream.
  for (int i = 0; i < 4; ++i) quad[i].position = {static_cast<float>(i), 0, 0};
  vh.AddUIVertexQuad(quad);
  EXPECT_THROW(vh.AddTriangle(0, 1, 4), ArgumentOutOfRangeError);
  EXPECT_THROW(vh.AddTriangle(-1, 1, 2), ArgumentOutOfRangeError);
  EXPECT_THROW((void)vh.PopulateUIVertex(4), ArgumentOutOfRangeError);
  // The refused triangles left nothing behind: these six indices are the quad's two triangles.
  EXPECT_EQ(vh.CurrentIndexCount(), 6);

  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 6u);
  // The quad's indices are 0, 1, 2, 2, 3, 0, so entry 3 of the stream is vertex 2.
  EXPECT_EQ(stream[3].position.x, 2.0f);
  stream.pop_back();  // a partial triangle is left out
  // Five vertices hold one whole triangle, so three are taken. They replace the quad instead of
  // being added to it.
  vh.AddUIVertexTriangleStream(stream);
  EXPECT_EQ(vh.CurrentVertCount(), 3);
  EXPECT_EQ(vh.CurrentIndexCount(), 3);
}

TEST(CanvasShaderChannelsTest, FlagsCombineAndTheDocumentFieldIsChecked) {
  Engine engine;
  auto* canvas = CreateUIRoot(engine.GetScene()).GetComponent<Canvas>();
  EXPECT_EQ(canvas->AdditionalShaderChannels(), AdditionalCanvasShaderChannels::None);
  canvas->SetAdditionalShaderChannels(canvas->AdditionalShaderChannels() |
                                      AdditionalCanvasShaderChannels::TexCoord1 |
                                      AdditionalCanvasShaderChannels::TexCoord2);
  EXPECT_TRUE(HasChannels(
      canvas->AdditionalShaderChannels(),
      AdditionalCanvasShaderChannels::TexCoord1 | AdditionalCanvasShaderChannels::TexCoord2));
  EXPECT_FALSE(
      HasChannels(canvas->AdditionalShaderChannels(), AdditionalCanvasShaderChannels::Normal));

  const FieldInfo* field =
      ComponentRegistry::Global().Find("Canvas")->FindField("additionalShaderChannels");
  ASSERT_NE(field, nullptr);
  // The registry field shows the flags as a 64-bit integer; the two texture channels combine to 3.
  EXPECT_EQ(std::get<std::int64_t>(field->get(*canvas)), 3);
  // Setting the field replaces the whole value, so both texture channels are gone afterwards.
  field->set(*canvas, std::int64_t{8});
  EXPECT_EQ(canvas->AdditionalShaderChannels(), AdditionalCanvasShaderChannels::Normal);
  // A refused value throws before anything is stored, and the canvas keeps the 8 set above.
  EXPECT_THROW(field->set(*canvas, std::int64_t{32}), ArgumentOutOfRangeError);
  EXPECT_THROW(field->set(*canvas, std::int64_t{-1}), ArgumentOutOfRangeError);
  EXPECT_EQ(canvas->AdditionalShaderChannels(), AdditionalCanvasShaderChannels::Normal);
}

}  // namespace
}  // namespace ruvo::engine
