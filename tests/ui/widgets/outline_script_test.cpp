/*
 * Checks the mesh and material work of OutlineScript on a plain image quad. When the component
 * becomes active it checks the graphic's shader, and on success it turns on two extra canvas
 * channels, passes colour and width to the material and asks for a rebuild. Each mesh build then
 * pushes the vertices outward by the width and stores the original texture rectangle in uv1 and
 * uv2. The mesh step does not depend on the shader check.
 */
#include "ui/widgets/outline_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/vertex_helper.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

using engine::AdditionalCanvasShaderChannels;
using engine::Vector2;
using ui::OutlineScript;

// A 100 x 50 image centred on its pivot, whose quad spans uv (0, 0) to (1, 1).
class OutlineScriptTest : public WidgetFixture {
 protected:
  // An empty shader name leaves the image without a material of its own, which the failing shader
  // check needs.
  engine::GameObject& Quad(const std::string& shader) {
    engine::GameObject& go = ImageAt("Label", {400, 300}, {100, 50});
    if (!shader.empty()) {
      go.GetComponent<engine::Image>()->SetMaterial(std::make_shared<engine::Material>(shader));
    }
    return go;
  }
  engine::Canvas& RootCanvas() { return *root_->GetComponent<engine::Canvas>(); }
};

// A width of 2 moves the corners from 50 to 52 and from 25 to 27. The texture coordinates grow in
// proportion, so the picture keeps its size inside the larger quad.
TEST_F(OutlineScriptTest, GrowsEachQuadByTheWidthAndExtendsItsTextureCoordinates) {
  engine::GameObject& go = Quad(OutlineScript::kOutlineShader);
  auto* image = go.GetComponent<engine::Image>();
  auto* outline = go.AddComponent<OutlineScript>();
  outline->OutlineWidth = 2;
  image->Rebuild();

  const engine::UIMesh& mesh = image->GetMesh();
  ASSERT_EQ(mesh.vertices.size(), 6u);  // two triangles, as a triangle list
  for (const engine::UIVertex& v : mesh.vertices) {
    const bool right = v.position.x > 0;
    const bool top = v.position.y > 0;
    EXPECT_FLOAT_EQ(std::fabs(v.position.x), 52.0f);
    EXPECT_FLOAT_EQ(std::fabs(v.position.y), 27.0f);
    // 2 units of 100 in u and of 50 in v, outward from the quad's own corner.
    EXPECT_NEAR(v.uv0.x, right ? 1.02f : -0.02f, 1e-6f);
    EXPECT_NEAR(v.uv0.y, top ? 1.04f : -0.04f, 1e-6f);
    // uv1 and uv2 hold the smallest and largest texture coordinates of the quad before it grew.
    // With them the real picture can still be told from the added border.
    EXPECT_EQ(v.uv1, Vector2(0, 0));
    EXPECT_EQ(v.uv2, Vector2(1, 1));
  }
}

// The width is not set here, so the test also relies on its default being 0. The uv rectangle has
// to be written even then.
TEST_F(OutlineScriptTest, AWidthOfZeroKeepsPositionsAndTexturesButWritesTheUVRectangle) {
  engine::GameObject& go = Quad(OutlineScript::kOutlineShader);
  auto* image = go.GetComponent<engine::Image>();
  image->Rebuild();
  // A copy, not a reference, because the second Rebuild replaces the image's mesh.
  const engine::UIMesh before = image->GetMesh();
  go.AddComponent<OutlineScript>();
  image->Rebuild();
  const engine::UIMesh& after = image->GetMesh();

  std::vector<engine::UIVertex> stream;
  // The plain quad shares vertices through indices, while the modified mesh is a flat triangle
  // list. Expanding the first into a stream lets the two be compared vertex by vertex.
  engine::VertexHelper(before).GetUIVertexStream(stream);
  ASSERT_EQ(after.vertices.size(), stream.size());
  for (std::size_t i = 0; i < stream.size(); ++i) {
    EXPECT_EQ(after.vertices[i].position, stream[i].position) << i;
    EXPECT_EQ(after.vertices[i].uv0, stream[i].uv0) << i;
    EXPECT_EQ(after.vertices[i].uv1, Vector2(0, 0)) << i;
    EXPECT_EQ(after.vertices[i].uv2, Vector2(1, 1)) << i;
  }
}

TEST_F(OutlineScriptTest, APassingShaderCheckEnablesChannelsSetsParametersAndAsksForARebuild) {
  engine::GameObject& go = Quad(OutlineScript::kOutlineShader);
  auto* image = go.GetComponent<engine::Image>();
  Frames();
  // The image must be clean at this point, so that the dirty flag checked at the end is known to
  // have been set afterwards.
  ASSERT_FALSE(image->IsVerticesDirty());
  // Fields are set before creation, as a template does.
  go.SetActive(false);
  auto* outline = go.AddComponent<OutlineScript>();
  outline->OutlineWidth = 3;
  outline->OutlineColor = engine::Color(1, 0, 0, 1);
  // Activation is what runs the shader check, so width and colour have to be set by now to reach
  // the material.
  go.SetActive(true);

  EXPECT_TRUE(outline->ShaderChecked());
  EXPECT_TRUE(engine::HasChannels(
      RootCanvas().AdditionalShaderChannels(),
      AdditionalCanvasShaderChannels::TexCoord1 | AdditionalCanvasShaderChannels::TexCoord2));
  EXPECT_EQ(image->GetMaterial()->GetColor("_OutlineColor"), engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat("_OutlineWidth"), 3.0f);
  EXPECT_TRUE(image->IsVerticesDirty());
  EXPECT_TRUE(log_.Entries().empty());
}

// Each failed check logs exactly one error and leaves the canvas channels and the material alone.
// The last two cases still have an image, whose mesh grows all the same.
TEST_F(OutlineScriptTest, AFailingShaderCheckLogsAndChangesNothingButTheMeshStillGrows) {
  struct Case {
    bool graphic;
    std::string shader;
    std::string message;
  };
  const std::vector<Case> cases = {
      {false, "", "No Graphic Component !"},
      {true, "", "No Material !"},
      {true, "UI/Default", "Shader is Not vendril/ui/OutlineShader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh capture for each case, so the count of one error does not include those of earlier
    // cases.
    framework::LogCapture log;
    engine::GameObject* go = c.graphic ? &Quad(c.shader) : &scene_.CreateGameObject("Bare", root_);
    // The object is active, so the check has already run and logged when the width is set. The
    // mesh step reads the width later, at Rebuild.
    go->AddComponent<OutlineScript>()->OutlineWidth = 4;
    EXPECT_TRUE(log.Has(framework::LogLevel::Error, c.message));
    EXPECT_EQ(log.Count(framework::LogLevel::Error), 1u);
    EXPECT_EQ(RootCanvas().AdditionalShaderChannels(), AdditionalCanvasShaderChannels::None);
    if (auto* image = go->GetComponent<engine::Image>()) {
      if (image->GetMaterial()) {
        EXPECT_FALSE(image->GetMaterial()->HasProperty("_OutlineWidth"));
      }
      image->Rebuild();
      // The left edge at -50 moves out by the width of 4.
      EXPECT_FLOAT_EQ(image->GetMesh().vertices.front().position.x, -54.0f);
    }
  }
}

// The component stands alone here, without an object or a graphic, because ModifyMesh works on
// nothing but the mesh it is given.
TEST_F(OutlineScriptTest, DegenerateAndPartialTrianglesGiveFiniteValues) {
  OutlineScript outline;
  outline.OutlineWidth = 1;
  engine::VertexHelper vh;
  // Three vertices at one point give edges of length zero. Extending the texture coordinates in
  // proportion to such an edge would divide by zero and yield infinities or NaN.
  for (int i = 0; i < 3; ++i) vh.AddVert({5, 5, 0}, engine::Color::White, {0.5f, 0.5f});
  vh.AddTriangle(0, 1, 2);
  outline.ModifyMesh(vh);
  ASSERT_EQ(vh.CurrentVertCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const engine::UIVertex v = vh.PopulateUIVertex(i);
    EXPECT_TRUE(std::isfinite(v.uv0.x) && std::isfinite(v.uv0.y)) << i;
    // No vertex lies beyond the triangle's centre, so all three move the same way: 5 - 1 = 4 on
    // both axes.
    EXPECT_EQ(v.position, engine::Vector3(4, 4, 0)) << i;
  }
  engine::VertexHelper empty;
  outline.ModifyMesh(empty);
  EXPECT_EQ(empty.CurrentVertCount(), 0);
}

}  // namespace
}  // namespace ruvo::testing
