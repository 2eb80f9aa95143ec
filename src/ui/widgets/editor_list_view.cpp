/*
 * Supplies recycling views with items by template name. Start gives each view that is set the same
 * provider function, and the views' later requests for an index lead through it to
 * OnGetItemByIndex.
 */
#include "ui/widgets/editor_list_view.h"

#include <string>
#include <utility>

#include "engine/component_registry.h"

namespace ruvo::ui {

EditorListView::EditorListView() = default;

EditorListView::~EditorListView() = default;

engine::GameObject* EditorListView::OnGetItemByIndex(engine::RecyclingView& view, int index) const {
  if (index < 0 || itemName.empty()) return nullptr;
  // itemName is read at each request, so a change after Start affects later items, while initCount
  // is read once.
  return view.NewItem(itemName);
}

void EditorListView::Start() {
  // The views may outlive this component; they then get no more items from it.
  auto provider = [this, life = Life()](engine::RecyclingView& view,
                                        int index) -> engine::GameObject* {
    // The life reference is checked first, because the captured this is valid only while the
    // component exists.
    return life.Alive() ? OnGetItemByIndex(view, index) : nullptr;
  };
  if (engine::RecyclingGridView* grid = gridView.Get()) grid->Init(initCount, provider);
  if (engine::RecyclingListView* list = listView.Get()) list->Init(initCount, provider);
}

void EditorListView::Register(engine::ComponentRegistry& registry) {
  // These strings name the prefab fields, so renaming a C++ member must leave them unchanged.
  registry.Add(engine::ComponentTypeBuilder<EditorListView>("EditorListView")
                   .Field("gridView", &EditorListView::GridView, &EditorListView::SetGridView)
                   .Field("listView", &EditorListView::ListView, &EditorListView::SetListView)
                   .Field(
                       "itemName", [](const EditorListView& v) { return v.itemName; },
                       [](EditorListView& v, std::string name) { v.itemName = std::move(name); })
                   .Field(
                       "initCount", [](const EditorListView& v) { return v.initCount; },
                       [](EditorListView& v, int count) { v.initCount = count; }));
}

}  // namespace ruvo::ui
