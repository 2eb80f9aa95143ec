#pragma once
// The engine's list of enabled UI graphics and the once-a-frame rebuild of their meshes. A
// graphic joins while it is enabled and active; after every phase of a frame (before the
// end-of-frame destruction) the registry rebuilds, in the order they joined, each graphic that
// asked for it (SetVerticesDirty) or whose rectangle changed size or place since its last
// build. What escapes a rebuild (a mesh modifier) is reported to the engine.
#include <cstddef>
#include <vector>

#include "common/trackable.h"

namespace ruvo::engine {

class Engine;
class Canvas;
class Graphic;

class CanvasUpdateRegistry {
 public:
  explicit CanvasUpdateRegistry(Engine& engine);
  CanvasUpdateRegistry(const CanvasUpdateRegistry&) = delete;
  CanvasUpdateRegistry& operator=(const CanvasUpdateRegistry&) = delete;
  ~CanvasUpdateRegistry();

  /// Adds a graphic (once).
  void Register(Graphic& graphic);
  /// Removes a graphic.
  void Unregister(const Graphic& graphic);
  /// Number of registered graphics still alive.
  std::size_t Count() const;
  /// Rebuilds every registered graphic that needs it (the frame loop's pass).
  void PerformUpdate();

  /// Adds an enabled canvas (once). The event system's ray cast looks only at these, so a
  /// scene of many objects is not walked each frame to find its few canvases.
  void RegisterCanvas(Canvas& canvas);
  /// Removes a canvas.
  void UnregisterCanvas(const Canvas& canvas);
  /// The registered canvases still alive, in the order they were enabled.
  std::vector<Canvas*> Canvases() const;

 private:
  struct Entry {
    Graphic* graphic;
    LifeRef life;
  };

  struct CanvasEntry {
    Canvas* canvas;
    LifeRef life;
  };

  Engine* engine_;
  std::vector<Entry> graphics_;
  std::vector<CanvasEntry> canvases_;
  bool updating_ = false;
};

}  // namespace ruvo::engine
