#pragma once
// The vertex and index lists a UI graphic's mesh is built in: the graphic fills it, then each
// mesh modifier on its object changes it, then the result becomes the graphic's mesh. Indices
// name vertices already added; triangles are index triples.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ui/ui_vertex.h"

namespace ruvo::engine {

/// A built UI mesh.
struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<std::int32_t> indices;  // three per triangle
};

class VertexHelper {
 public:
  VertexHelper();
  /// Starts from an existing mesh.
  explicit VertexHelper(UIMesh mesh);

  /// Removes every vertex and triangle.
  void Clear();
  /// Number of vertices.
  int CurrentVertCount() const { return static_cast<int>(mesh_.vertices.size()); }
  /// Number of indices (three per triangle).
  int CurrentIndexCount() const { return static_cast<int>(mesh_.indices.size()); }

  /// Appends a vertex.
  void AddVert(const UIVertex& vertex);
  /// Appends a vertex from its position, colour and first texture coordinates.
  void AddVert(Vector3 position, Color color, Vector2 uv0);
  /// Appends the triangle (i0, i1, i2); an index that names no vertex raises
  /// ArgumentOutOfRangeError.
  void AddTriangle(int i0, int i1, int i2);
  /// Appends four vertices and the two triangles (0, 1, 2) and (2, 3, 0) between them.
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  /// The vertex at `index`; ArgumentOutOfRangeError outside [0, CurrentVertCount).
  UIVertex PopulateUIVertex(int index) const;
  /// Replaces the vertex at `index`; ArgumentOutOfRangeError outside the range.
  void SetUIVertex(const UIVertex& vertex, int index);

  /// The mesh as a triangle list: one vertex per index, three per triangle.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  /// Replaces the mesh with a triangle list (a count not divisible by three ignores the rest).
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

  /// The lists as they are.
  const UIMesh& Mesh() const { return mesh_; }
  /// Moves the lists out (the helper is left empty).
  UIMesh TakeMesh();

 private:
  void CheckIndex(int index) const;

  UIMesh mesh_;
};

}  // namespace ruvo::engine
