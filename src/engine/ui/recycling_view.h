#pragma once
// A scrolling view that shows a window of a long list of items with few objects: it asks its
// item provider for the object of each index entering the window and gives the objects of
// indices leaving it back to a pool per item template, from which NewItem reuses them. Headless:
// the window is the visibleCount indices from FirstShown on; ScrollTo moves it. A list view
// shows one item a row, a grid view columnCount items a row (its window is whole rows).
//
// Item templates are objects of the view (usually inactive children) named by their object
// name; NewItem makes a copy of one under the content object (the view's own object unless set)
// or reactivates one given back. The provider may return null for an index it leaves empty.
// What the provider throws reaches the caller of the operation that asked.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object_ref.h"
#include "engine/prefab.h"

namespace ruvo::engine {

class ComponentRegistry;

class RecyclingView : public Component {
 public:
  /// Gives the object for `index` of `view`, or null for none.
  using ItemProvider = std::function<GameObject*(RecyclingView& view, int index)>;

  RecyclingView();
  ~RecyclingView() override;

  /// Starts (or restarts) the view with `count` items and shows the window from index 0. A
  /// negative count raises ArgumentOutOfRangeError, an empty provider ArgumentError.
  void Init(int count, ItemProvider provider);
  /// True once Init ran.
  bool IsInitialized() const { return static_cast<bool>(provider_); }
  /// Number of items.
  int ItemCount() const { return count_; }
  /// Changes the number of items and refreshes the window; negative raises
  /// ArgumentOutOfRangeError, and so does calling it before Init (InvalidOperationError).
  void SetItemCount(int count);
  /// Moves the window to start at `first` (clamped to the items) and refreshes it; before Init
  /// InvalidOperationError.
  void ScrollTo(int first);
  /// The first index of the window.
  int FirstShown() const { return first_; }
  /// Number of indices the window holds; 10 by default.
  int VisibleCount() const { return visible_; }
  /// Sets the window's size; less than 1 raises ArgumentOutOfRangeError.
  void SetVisibleCount(int count);
  /// The object shown for `index`; null when the index is outside the window or empty.
  GameObject* ShownItem(int index) const;
  /// Number of objects shown now.
  int ShownCount() const;

  /// Makes or reuses an item from the template named `templateName`; null when the view has no
  /// such template.
  GameObject* NewItem(std::string_view templateName);
  /// The item templates.
  std::vector<GameObject*> ItemTemplates() const;
  void SetItemTemplates(const std::vector<GameObject*>& templates);
  /// Where new items are placed; the view's own object when null.
  GameObject* Content() const { return content_.Get(); }
  void SetContent(GameObject* content) { content_ = content; }

  /// Adds the fields every recycling view has to the description of a derived type.
  template <class Builder>
  static Builder& AddViewFields(Builder& builder) {
    return builder
        .Field("itemTemplates", &RecyclingView::ItemTemplates, &RecyclingView::SetItemTemplates)
        .Field("content", &RecyclingView::Content, &RecyclingView::SetContent)
        .Field("visibleCount", &RecyclingView::VisibleCount, &RecyclingView::SetVisibleCount);
  }

 protected:
  /// Indices per row of the window (1 for a list).
  virtual int Stride() const { return 1; }

 private:
  void Refresh();
  void GiveBack(GameObject* item);
  void RequireInit(const char* what) const;

  ItemProvider provider_;
  int count_ = 0;
  int first_ = 0;
  int visible_ = 10;
  std::map<int, GameObjectRef> shown_;
  std::vector<GameObjectRef> templates_;
  GameObjectRef content_;
  std::map<std::string, std::vector<GameObjectRef>, std::less<>> pool_;
  struct Origin {
    GameObjectRef item;
    std::string templateName;
  };
  std::map<const GameObject*, Origin> origin_;  // the items NewItem made
  std::map<std::string, Prefab, std::less<>> copies_;
};

/// A recycling view of one item a row.
class RecyclingListView : public RecyclingView {
 public:
  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);
};

/// A recycling view of columnCount items a row.
class RecyclingGridView : public RecyclingView {
 public:
  /// Items a row; 1 by default.
  int ColumnCount() const { return columns_; }
  /// Sets the items a row; less than 1 raises ArgumentOutOfRangeError.
  void SetColumnCount(int columns);

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 protected:
  int Stride() const override { return columns_; }

 private:
  int columns_ = 1;
};

}  // namespace ruvo::engine
