/*
 * Grows the triangles of a graphic's mesh outward and stretches their texture coordinates at the
 * same rate, so the picture keeps its size inside a larger shape. Awake prepares the canvas and
 * the material once, if CheckShader passes. On a mesh rebuild, ModifyMesh copies the triangles
 * into the shared list, ProcessVertices changes them there, and the result replaces the old mesh.
 */
#include "ui/widgets/outline_script.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/vertex_helper.h"
#include "framework/log/log.h"

namespace ruvo::ui {

using engine::Vector2;

std::vector<engine::UIVertex> OutlineScript::m_VetexList;

namespace {

Vector2 XY(const engine::UIVertex& v) { return {v.position.x, v.position.y}; }

// The UV change per unit of position along one edge; a degenerate edge (no length) carries
// none, where the plain quotient would put infinities or NaN into the texture coordinates.
Vector2 UvPerUnit(Vector2 uvDelta, Vector2 edge) {
  float length = edge.Magnitude();
  // An edge of (100, 0) with a UV change of (0.5, 0) gives (0.005, 0).
  return length > 0.0f ? uvDelta / length : Vector2{};
}

}  // namespace

OutlineScript::OutlineScript() = default;

OutlineScript::~OutlineScript() = default;

// The order matters: each test relies on the one before it having found a non-null object, and the
// first failure is the one logged.
bool OutlineScript::CheckShader() const {
  const engine::Graphic* graphic = GetComponent<engine::Graphic>();
  if (graphic == nullptr) {
    framework::Log::Error("No Graphic Component !");
    return false;
  }
  if (!graphic->GetMaterial()) {
    framework::Log::Error("No Material !");
    return false;
  }
  if (graphic->GetMaterial()->ShaderName() != kOutlineShader) {
    framework::Log::Error("Shader is Not vendril/ui/OutlineShader");
    return false;
  }
  return true;
}

void OutlineScript::Awake() {
  checked_ = CheckShader();
  // Past this point the graphic and its material are known to exist, so both are used below
  // without another test. The canvas is not covered by the check and is tested separately.
  if (!checked_) return;
  engine::Graphic* graphic = GetComponent<engine::Graphic>();
  if (engine::Canvas* canvas = graphic->GetCanvas()) {
    // Combining with the present flags keeps channels that something else has already switched on.
    canvas->SetAdditionalShaderChannels(canvas->AdditionalShaderChannels() |
                                        engine::AdditionalCanvasShaderChannels::TexCoord1 |
                                        engine::AdditionalCanvasShaderChannels::TexCoord2);
  }
  engine::Material& material = *graphic->GetMaterial();
  material.SetColor("_OutlineColor", OutlineColor);
  material.SetFloat("_OutlineWidth", static_cast<float>(OutlineWidth));
  graphic->SetVerticesDirty();
}

void OutlineScript::ModifyMesh(engine::VertexHelper& vh) {
  vh.GetUIVertexStream(m_VetexList);
  ProcessVertices();
  // The old triangles must go before the grown ones are added, or both sets would be drawn.
  vh.Clear();
  vh.AddUIVertexTriangleStream(m_VetexList);
}

void OutlineScript::ProcessVertices() const {
  const float width = static_cast<float>(OutlineWidth);
  // Writing i + 3 <= size avoids the unsigned wrap that size - 3 would have on an empty list. With
  // 7 vertices, triangles start at 0 and 3, and vertex 6 stays as it is.
  for (std::size_t i = 0; i + 3 <= m_VetexList.size(); i += 3) {
    engine::UIVertex& v1 = m_VetexList[i];
    engine::UIVertex& v2 = m_VetexList[i + 1];
    engine::UIVertex& v3 = m_VetexList[i + 2];
    const Vector2 p1 = XY(v1), p2 = XY(v2), p3 = XY(v3);
    const Vector2 u1 = v1.uv0, u2 = v2.uv0, u3 = v3.uv0;

    const float minX = std::min({p1.x, p2.x, p3.x});
    const float maxX = std::max({p1.x, p2.x, p3.x});
    const float minY = std::min({p1.y, p2.y, p3.y});
    const float maxY = std::max({p1.y, p2.y, p3.y});
    // This is the centre of the bounding box, not of the triangle. The two halves of an upright
    // quad share that box, so their common vertices move the same way and no gap opens along the
    // diagonal.
    const Vector2 centre{(minX + maxX) / 2, (minY + maxY) / 2};

    // The edge closer to horizontal is the triangle's x direction, the other its y direction.
    const Vector2 right{1.0f, 0.0f};
    const Vector2 up{0.0f, 1.0f};
    Vector2 triX, triY, uvX, uvY;
    // The dot product of a unit edge with right is the cosine of its angle. For (0,0), (0,100),
    // (100,100) the values are 0 and 1, so the second edge becomes triX. Each UV difference must
    // come from the same edge as its position difference.
    if (std::fabs(Vector2::Dot((p2 - p1).Normalized(), right)) >
        std::fabs(Vector2::Dot((p3 - p2).Normalized(), right))) {
      triX = p2 - p1;
      triY = p3 - p2;
      uvX = u2 - u1;
      uvY = u3 - u2;
    } else {
      triX = p3 - p2;
      triY = p2 - p1;
      uvX = u3 - u2;
      uvY = u2 - u1;
    }
    const Vector2 uvMin = Vector2::Min(Vector2::Min(u1, u2), u3);
    const Vector2 uvMax = Vector2::Max(Vector2::Max(u1, u2), u3);
    // UvPerUnit divides by a length, which has no sign, so the edge's direction is put back here.
    // An edge of (-100, 0) with UV change (-0.5, 0) gives -0.005 per unit; moving 4 to the right
    // adds -0.005 * (4 * -1) = 0.02.
    const float s1 = Vector2::Dot(triX, right) > 0.0f ? 1.0f : -1.0f;
    const float s2 = Vector2::Dot(triY, up) > 0.0f ? 1.0f : -1.0f;
    const Vector2 uvPerX = UvPerUnit(uvX, triX);
    const Vector2 uvPerY = UvPerUnit(uvY, triY);

    for (engine::UIVertex* v : {&v1, &v2, &v3}) {
      // Each vertex moves away from the centre on both axes, so with a width of 4 a 100 by 50 quad
      // becomes 108 by 58.
      const float ox = v->position.x > centre.x ? width : -width;
      const float oy = v->position.y > centre.y ? width : -width;
      v->position.x += ox;
      v->position.y += oy;
      v->uv0 += uvPerX * (ox * s1) + uvPerY * (oy * s2);
      v->uv1 = uvMin;
      v->uv2 = uvMax;
    }
  }
}

// These setters just store the value; Awake is what passes it to the material.
void OutlineScript::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<OutlineScript>("OutlineScript")
                   .Field(
                       "OutlineColor", [](const OutlineScript& o) { return o.OutlineColor; },
                       [](OutlineScript& o, engine::Color c) { o.OutlineColor = c; })
                   .Field(
                       "OutlineWidth", [](const OutlineScript& o) { return o.OutlineWidth; },
                       [](OutlineScript& o, int w) { o.OutlineWidth = w; }));
}

}  // namespace ruvo::ui
