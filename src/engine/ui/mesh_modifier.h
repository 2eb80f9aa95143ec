#pragma once
// Implemented by components that change the mesh of the UI graphic on their object (outlines,
// shadows, masks with holes). When the graphic rebuilds, every enabled component of its object
// that implements this is called in the order the components were added.
namespace ruvo::engine {

class VertexHelper;

class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  /// Changes the graphic's vertex and index lists in place.
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace ruvo::engine
