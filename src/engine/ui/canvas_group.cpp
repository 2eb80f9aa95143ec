/*
 * Works out what the canvas groups on an object and its ancestors allow. The three static queries
 * share one upward walk and fold its groups into a product or a logical and, starting from 1 or
 * true, which is also the answer when no group applies. Nothing is cached, so a changed flag
 * counts at the next query.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/math/mathf.h"

namespace ruvo::engine {
namespace {

// Calls `f` for each enabled group in effect on `go`, nearest first.
template <class F>
void ForEachGroupInEffect(const GameObject& go, F&& f) {
  for (const Transform* t = &go.GetTransform(); t != nullptr; t = t->Parent()) {
    bool stop = false;
    for (const CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
      // A disabled group is skipped whole, so its IgnoreParentGroups does not end the walk either.
      if (!g->Enabled()) continue;
      f(*g);
      // Only noted here, so other groups on the same object still count before the walk stops.
      stop = stop || g->IgnoreParentGroups();
    }
    if (stop) return;
  }
}

}  // namespace

CanvasGroup::CanvasGroup() = default;

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::SetAlpha(float alpha) {
  if (std::isnan(alpha)) throw ArgumentError("a canvas group's alpha must be a number");
  alpha_ = Mathf::Clamp01(alpha);
}

float CanvasGroup::GroupAlpha(const GameObject& go) {
  float alpha = 1.0f;
  // Groups of 0.5 and 0.8 give 0.4; if the nearer one, 0.5, ignores its parents, the result is
  // 0.5.
  ForEachGroupInEffect(go, [&](const CanvasGroup& g) { alpha *= g.alpha_; });
  return alpha;
}

bool CanvasGroup::GroupInteractable(const GameObject& go) {
  bool allowed = true;
  ForEachGroupInEffect(go, [&](const CanvasGroup& g) { allowed = allowed && g.interactable_; });
  return allowed;
}

bool CanvasGroup::GroupBlocksRaycasts(const GameObject& go) {
  bool blocks = true;
  ForEachGroupInEffect(go, [&](const CanvasGroup& g) { blocks = blocks && g.blocks_raycasts_; });
  return blocks;
}

void CanvasGroup::Register(ComponentRegistry& registry) {
  registry.Add(
      ComponentTypeBuilder<CanvasGroup>("CanvasGroup")
          .Field("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
          .Field("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
          .Field("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
          .Field("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups,
                 &CanvasGroup::SetIgnoreParentGroups));
}

}  // namespace ruvo::engine
