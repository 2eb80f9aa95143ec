/*
 * Keeps the enabled graphics and canvases of an engine and rebuilds the graphics that need it.
 * Entries pair a raw pointer with a life reference, and a pointer is followed only while that
 * reference is alive. The graphics list can change during PerformUpdate, because a rebuild may
 * register or unregister graphics; the updating_ flag then puts off erasing until the pass is
 * over.
 */
#include "engine/ui/canvas_update_registry.h"

#include <algorithm>
#include <exception>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace ruvo::engine {

CanvasUpdateRegistry::CanvasUpdateRegistry(Engine& engine) : engine_(&engine) {}

CanvasUpdateRegistry::~CanvasUpdateRegistry() = default;

void CanvasUpdateRegistry::Register(Graphic& graphic) {
  for (const Entry& e : graphics_) {
    // The life test matters because a new graphic may sit at the address of a destroyed one, whose
    // dead entry must not pass for it.
    if (e.graphic == &graphic && e.life.Alive()) return;
  }
  graphics_.push_back({&graphic, graphic.Life()});
}

void CanvasUpdateRegistry::Unregister(const Graphic& graphic) {
  for (Entry& e : graphics_) {
    if (e.graphic == &graphic) e.life = LifeRef();  // erased after the walk
  }
  if (!updating_) {
    graphics_.erase(std::remove_if(graphics_.begin(), graphics_.end(),
                                   [](const Entry& e) { return !e.life.Alive(); }),
                    graphics_.end());
  }
}

void CanvasUpdateRegistry::RegisterCanvas(Canvas& canvas) {
  for (const CanvasEntry& e : canvases_) {
    if (e.canvas == &canvas && e.life.Alive()) return;
  }
  canvases_.push_back({&canvas, canvas.Life()});
}

void CanvasUpdateRegistry::UnregisterCanvas(const Canvas& canvas) {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&canvas](const CanvasEntry& e) {
                                   return e.canvas == &canvas || !e.life.Alive();
                                 }),
                  canvases_.end());
}

std::vector<Canvas*> CanvasUpdateRegistry::Canvases() const {
  std::vector<Canvas*> out;
  out.reserve(canvases_.size());
  for (const CanvasEntry& e : canvases_) {
    if (e.life.Alive()) out.push_back(e.canvas);
  }
  return out;
}

std::size_t CanvasUpdateRegistry::Count() const {
  return static_cast<std::size_t>(std::count_if(graphics_.begin(), graphics_.end(),
                                                [](const Entry& e) { return e.life.Alive(); }));
}

void CanvasUpdateRegistry::PerformUpdate() {
  updating_ = true;
  // The count is fixed at the start, so graphics registered by a rebuild wait for the next pass.
  // An index survives the reallocation a push_back may cause, where an iterator would not.
  for (std::size_t i = 0, n = graphics_.size(); i < n; ++i) {
    Entry e = graphics_[i];  // copied: a rebuild may register more graphics
    if (!e.life.Alive() || !e.graphic->NeedsRebuild()) continue;
    // Caught per graphic, so one failing rebuild does not keep the others from running.
    try {
      e.graphic->Rebuild();
    } catch (const std::exception& ex) {
      engine_->ReportError({"Rebuild", e.graphic, ex.what()});
    } catch (...) {
      engine_->ReportError({"Rebuild", e.graphic, "unknown exception"});
    }
  }
  updating_ = false;
  graphics_.erase(std::remove_if(graphics_.begin(), graphics_.end(),
                                 [](const Entry& e) { return !e.life.Alive(); }),
                  graphics_.end());
}

}  // namespace ruvo::engine
