#pragma once
// An outline for a text or image: a mesh effect that grows every quad of its graphic by
// OutlineWidth on each side, extends the quad's texture coordinates to match, and passes the
// quad's unchanged UV rectangle (minimum in the second UV channel, maximum in the third) so the
// outline shader samples only inside it and draws the outline around it.
//
// At creation it checks that the graphic draws with the outline shader; if so it makes the
// graphic's canvas pass those two channels, sets the shader's colour and width and asks for a
// rebuild. A failed check is logged and changes nothing; the mesh change still runs whenever
// the graphic is rebuilt. The vertex list worked in is shared by every outline (main thread).
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/ui/mesh_modifier.h"
#include "engine/ui/ui_vertex.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

class OutlineScript : public engine::Component, public engine::MeshModifier {
 public:
  /// The shader the graphic must draw with.
  static constexpr const char* kOutlineShader = "vendril/ui/OutlineShader";

  OutlineScript();
  ~OutlineScript() override;

  /// The outline's colour; white by default.
  engine::Color OutlineColor = engine::Color::White;
  /// How far each quad grows on each side; 0 by default.
  int OutlineWidth = 0;

  /// The working list of the mesh change, shared by all instances.
  static std::vector<engine::UIVertex> m_VetexList;

  /// Grows every whole triangle of `vh` (see the header comment).
  void ModifyMesh(engine::VertexHelper& vh) override;
  /// True when the last shader check passed.
  bool ShaderChecked() const { return checked_; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 protected:
  void Awake() override;

 private:
  // Logs the reason and returns false when the graphic does not draw with the outline shader.
  bool CheckShader() const;
  void ProcessVertices() const;

  bool checked_ = false;
};

}  // namespace ruvo::ui
