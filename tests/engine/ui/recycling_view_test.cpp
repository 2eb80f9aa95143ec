/*
 * Checks a list and a grid that keep objects only for a window of indices and reuse them while
 * scrolling. A provider callback is asked for each index that enters the window and takes its
 * object from the view by template name. The tests follow which indices were asked for, which
 * objects came back and how the window start is clamped. Templates and the visible count are set
 * before Init, which fills the first window.
 */
#include "engine/ui/recycling_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

class RecyclingViewTest : public ::testing::Test {
 protected:
  // The template is an inactive child of the view itself, so it counts as a child but not as a
  // shown row. Its name is the key that the provider passes to NewItem.
  RecyclingViewTest() {
    GameObject& go = scene.CreateGameObject("List");
    view = go.AddComponent<RecyclingListView>();
    GameObject& row = scene.CreateGameObject("Row", &go);
    row.SetActive(false);
    view->SetItemTemplates({&row});
    view->SetVisibleCount(3);
  }
  // Makes a row for every index and notes which indices were asked for.
  RecyclingView::ItemProvider Rows() {
    return [this](RecyclingView& v, int index) {
      asked.push_back(index);
      return v.NewItem("Row");
    };
  }
  // Counts active children by name, so neither the switched-off template nor rows waiting for
  // reuse are included.
  int ActiveChildren() const {
    const Transform& t = view->GetGameObject().GetTransform();
    int n = 0;
    for (int i = 0; i < t.ChildCount(); ++i) {
      const GameObject& c = t.GetChild(i).GetGameObject();
      n += c.ActiveSelf() && c.Name() == "Row" ? 1 : 0;
    }
    return n;
  }

  Engine engine;
  Scene& scene = engine.GetScene();
  RecyclingListView* view = nullptr;
  std::vector<int> asked;
};

TEST_F(RecyclingViewTest, ShowsTheWindowAndReusesTheObjectsOfIndicesThatLeaveIt) {
  view->Init(10, Rows());
  EXPECT_THAT(asked, ElementsAre(0, 1, 2));
  EXPECT_EQ(view->ShownCount(), 3);
  GameObject* first = view->ShownItem(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(first->Name(), "Row");

  // The window goes from 0..2 to 1..3. Rows 1 and 2 stay as they are, so the provider is asked for
  // index 3 only.
  view->ScrollTo(1);
  EXPECT_THAT(asked, ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(view->ShownItem(3), first);  // given back by index 0, then reused
  EXPECT_EQ(view->ShownItem(0), nullptr);

  view->ScrollTo(100);  // clamped to the last window
  // Ten items with three visible leave 10 - 3 = 7 as the last start.
  EXPECT_EQ(view->FirstShown(), 7);
  // Fewer items than the window holds: the start falls back to 0 instead of going negative, and
  // two rows remain.
  view->SetItemCount(2);
  EXPECT_EQ(view->FirstShown(), 0);
  EXPECT_EQ(view->ShownCount(), 2);
  EXPECT_EQ(ActiveChildren(), 2);
  // Never more objects than the window held at once, plus the template.
  EXPECT_EQ(view->GetGameObject().GetTransform().ChildCount(), 4);
}

TEST_F(RecyclingViewTest, EmptyIndicesUnknownTemplatesAndBadArguments) {
  // The window covers indices 0 to 2. Index 1 names an unknown template and stays empty, so two
  // objects are shown although three indices were asked for.
  view->Init(4, [](RecyclingView& v, int index) {
    return index % 2 == 0 ? v.NewItem("Row") : v.NewItem("Missing");
  });
  EXPECT_EQ(view->ShownCount(), 2);
  EXPECT_EQ(view->ShownItem(1), nullptr);

  EXPECT_THROW(view->Init(-1, Rows()), ArgumentOutOfRangeError);
  EXPECT_THROW(view->Init(1, nullptr), ArgumentError);
  EXPECT_THROW(view->SetItemCount(-2), ArgumentOutOfRangeError);
  EXPECT_THROW(view->SetVisibleCount(0), ArgumentOutOfRangeError);
  // The refused calls left the earlier count in place.
  EXPECT_EQ(view->ItemCount(), 4);
  auto* fresh = scene.CreateGameObject("Other").AddComponent<RecyclingGridView>();
  // Scrolling needs an Init first; this view never had one.
  EXPECT_THROW(fresh->ScrollTo(0), InvalidOperationError);
  EXPECT_THROW(fresh->SetColumnCount(0), ArgumentOutOfRangeError);
}

TEST_F(RecyclingViewTest, AGridWindowStartsAtARow) {
  GameObject& go = scene.CreateGameObject("Grid");
  auto* grid = go.AddComponent<RecyclingGridView>();
  // Named like the list's template so that the same provider serves the grid.
  GameObject& cell = scene.CreateGameObject("Row", &go);
  cell.SetActive(false);
  grid->SetItemTemplates({&cell});
  grid->SetColumnCount(3);
  grid->SetVisibleCount(6);
  grid->Init(12, Rows());
  // An index inside a row of three moves the window on to the next row start: 4 becomes 6, and 2
  // below becomes 3. With twelve cells and six shown, 6 is also the last full window.
  grid->ScrollTo(4);
  EXPECT_EQ(grid->FirstShown(), 6);
  EXPECT_EQ(grid->ShownCount(), 6);
  grid->ScrollTo(2);
  EXPECT_EQ(grid->FirstShown(), 3);
}

}  // namespace
}  // namespace ruvo::engine
