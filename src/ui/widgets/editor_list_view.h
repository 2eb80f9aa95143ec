#pragma once
// Fills recycling views with copies of one item template, for laying out lists in the editor:
// at Start it initialises the grid view, if set, with initCount items, then the list view, if
// set, likewise. Each index of 0 or more that a view asks for gets an item made or reused from
// its template named itemName; a negative index, or an empty itemName, gets none.
#include <string>

#include "engine/component.h"
#include "engine/ui/recycling_view.h"
#include "ui/object_ref.h"

namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

class EditorListView : public engine::Component {
 public:
  EditorListView();
  ~EditorListView() override;

  /// The grid view filled; null for none.
  engine::RecyclingGridView* GridView() const { return gridView.Get(); }
  void SetGridView(engine::RecyclingGridView* view) { gridView = view; }
  /// The list view filled; null for none.
  engine::RecyclingListView* ListView() const { return listView.Get(); }
  void SetListView(engine::RecyclingListView* view) { listView = view; }
  /// The name of the item template.
  std::string itemName;
  /// Number of items; negative is refused by the views at Start.
  int initCount = 0;

  /// The item for `index` of `view` (see the header comment).
  engine::GameObject* OnGetItemByIndex(engine::RecyclingView& view, int index) const;

  /// Adds the type and its prefab fields to `registry`.
  static void Register(engine::ComponentRegistry& registry);

 protected:
  void Start() override;

 private:
  Ruvo::detail::ObjectRef<engine::RecyclingGridView> gridView;
  Ruvo::detail::ObjectRef<engine::RecyclingListView> listView;
};

}  // namespace ruvo::ui
