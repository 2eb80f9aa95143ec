/*
 * Loads an EditorListView with a grid and a list from a prefab and checks how it fills them. The
 * views are set up in the first frame, when Start runs; from then on they ask the component for an
 * item by index, and it answers with one made from the template named by itemName.
 */
#include "ui/widgets/editor_list_view.h"

#include <gtest/gtest.h>

#include "engine/prefab.h"
#include "engine/ui/recycling_view.h"
#include "widget_fixture.h"

namespace ruvo::testing {
namespace {

// A list and a grid view, each with an inactive item template "Item", filled by one
// EditorListView.
constexpr const char* kDoc = R"({
  "name": "Lists",
  "components": [{"type": "EditorListView", "gridView": "Grid", "listView": "List",
                  "itemName": "Item", "initCount": 5}],
  "children": [
    {"name": "Grid", "components": [{"type": "RecyclingGridView", "itemTemplates": ["Grid/Item"],
                                     "columnCount": 2, "visibleCount": 4}],
     "children": [{"name": "Item", "active": false}]},
    {"name": "List", "components": [{"type": "RecyclingListView", "itemTemplates": ["List/Item"],
                                     "visibleCount": 10}],
     "children": [{"name": "Item", "active": false}]}
  ]
})";

class EditorListViewTest : public WidgetFixture {};

TEST_F(EditorListViewTest, FillsBothViewsAtStartWithItemsOfTheNamedTemplate) {
  engine::GameObject& go = engine::Prefab::Parse(kDoc).Instantiate(scene_);
  auto* grid =
      go.GetTransform().GetChild(0).GetGameObject().GetComponent<engine::RecyclingGridView>();
  auto* list =
      go.GetTransform().GetChild(1).GetGameObject().GetComponent<engine::RecyclingListView>();
  // Instantiating alone does not set up the view; that waits for the frame below.
  EXPECT_FALSE(list->IsInitialized());
  Frames();  // Start
  EXPECT_EQ(grid->ItemCount(), 5);
  // Both views hold 5 items, but the grid shows no more than its visibleCount of 4. The list has
  // room for 10 and shows all 5.
  EXPECT_EQ(grid->ShownCount(), 4);
  EXPECT_EQ(list->ItemCount(), 5);
  EXPECT_EQ(list->ShownCount(), 5);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(list->ShownItem(i), nullptr) << i;
    EXPECT_EQ(list->ShownItem(i)->Name(), "Item");
    EXPECT_TRUE(list->ShownItem(i)->GetTransform().IsChildOf(list->GetTransform()));
  }
}

// The callback can be asked directly before Start. It returns null for index -1 and, once itemName
// is empty, for index 0 as well.
TEST_F(EditorListViewTest, NegativeIndicesAndAnEmptyNameGetNoItem) {
  engine::GameObject& go = engine::Prefab::Parse(kDoc).Instantiate(scene_);
  auto* editor = go.GetComponent<ui::EditorListView>();
  auto* list =
      go.GetTransform().GetChild(1).GetGameObject().GetComponent<engine::RecyclingListView>();
  EXPECT_EQ(editor->OnGetItemByIndex(*list, -1), nullptr);
  EXPECT_NE(editor->OnGetItemByIndex(*list, 0), nullptr);
  editor->itemName.clear();
  EXPECT_EQ(editor->OnGetItemByIndex(*list, 0), nullptr);
  Frames();
  // The name was cleared before Start ran, so the list knows of 5 items but gets none to show. A
  // null item must not break the layout.
  EXPECT_EQ(list->ItemCount(), 5);
  EXPECT_EQ(list->ShownCount(), 0);
}

}  // namespace
}  // namespace ruvo::testing
