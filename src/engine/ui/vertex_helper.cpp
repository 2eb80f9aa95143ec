/*
 * Builds an indexed triangle mesh in memory and converts it to and from a flat list with one
 * vertex per triangle corner. Vertices have to be appended before the triangles that name them,
 * because each index passed in is checked against the current vertex count. Going through the flat
 * list and back gives up shared vertices.
 */
#include "engine/ui/vertex_helper.h"

#include <string>
#include <utility>

#include "common/errors.h"

namespace ruvo::engine {

VertexHelper::VertexHelper() = default;

// The given indices are not checked here, and GetUIVertexStream relies on them naming vertices of
// this mesh.
VertexHelper::VertexHelper(UIMesh mesh) : mesh_(std::move(mesh)) {}

void VertexHelper::Clear() {
  mesh_.vertices.clear();
  mesh_.indices.clear();
}

void VertexHelper::AddVert(const UIVertex& vertex) { mesh_.vertices.push_back(vertex); }

void VertexHelper::AddVert(Vector3 position, Color color, Vector2 uv0) {
  UIVertex v;
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  mesh_.vertices.push_back(v);
}

void VertexHelper::CheckIndex(int index) const {
  if (index < 0 || index >= CurrentVertCount()) {
    throw ArgumentOutOfRangeError("vertex index " + std::to_string(index) + " is outside [0, " +
                                  std::to_string(CurrentVertCount()) + ")");
  }
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
  // All three are checked before anything is inserted, so a bad index leaves the list unchanged.
  CheckIndex(i0);
  CheckIndex(i1);
  CheckIndex(i2);
  mesh_.indices.insert(mesh_.indices.end(), {i0, i1, i2});
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  // Read before the vertices go in: with 8 vertices present, the triangles become (8, 9, 10) and
  // (10, 11, 8).
  int base = CurrentVertCount();
  for (const UIVertex& v : quad) AddVert(v);
  AddTriangle(base, base + 1, base + 2);
  AddTriangle(base + 2, base + 3, base);
}

UIVertex VertexHelper::PopulateUIVertex(int index) const {
  CheckIndex(index);
  return mesh_.vertices[static_cast<std::size_t>(index)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
  CheckIndex(index);
  mesh_.vertices[static_cast<std::size_t>(index)] = vertex;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(mesh_.indices.size());
  for (std::int32_t i : mesh_.indices)
    stream.push_back(mesh_.vertices[static_cast<std::size_t>(i)]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  Clear();
  // A stream of 8 keeps 8 - 8 % 3 = 6 vertices, which makes two triangles with indices 0 to 5.
  std::size_t whole = stream.size() - stream.size() % 3;
  mesh_.vertices.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
  mesh_.indices.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) mesh_.indices.push_back(static_cast<std::int32_t>(i));
}

UIMesh VertexHelper::TakeMesh() {
  UIMesh out = std::move(mesh_);
  mesh_ = UIMesh{};
  return out;
}

}  // namespace ruvo::engine
