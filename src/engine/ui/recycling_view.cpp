/*
 * Keeps a window of list indices filled with game objects. Changes to the item count, position or
 * window size end in Refresh, which first gives back the objects that left the window and then
 * asks the provider for the indices that have none. A provider that calls NewItem draws on the
 * pool GiveBack has just filled, so an object leaving one end can reappear at the other in the
 * same pass. Init has to come before scrolling or changing the count, since Refresh calls the
 * stored provider.
 */
#include "engine/ui/recycling_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/errors.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace ruvo::engine {
namespace {

void CheckCount(int count, const char* what) {
  if (count < 0) {
    throw ArgumentOutOfRangeError(std::string(what) + ": the item count must be >= 0, got " +
                                  std::to_string(count));
  }
}

}  // namespace

RecyclingView::RecyclingView() = default;

RecyclingView::~RecyclingView() = default;

void RecyclingView::RequireInit(const char* what) const {
  if (!provider_) throw InvalidOperationError(std::string(what) + ": the view is not initialised");
}

void RecyclingView::Init(int count, ItemProvider provider) {
  // Both arguments are checked before anything changes, so a rejected restart leaves the running
  // view as it was.
  CheckCount(count, "Init");
  if (!provider) throw ArgumentError("Init: the item provider is empty");
  // A restart asks for every item anew.
  auto shown = std::move(shown_);
  // A moved-from map has unspecified contents, so it is emptied explicitly before Refresh looks
  // indices up in it.
  shown_.clear();
  for (auto& [index, ref] : shown) GiveBack(ref.Get());
  provider_ = std::move(provider);
  count_ = count;
  first_ = 0;
  Refresh();
}

void RecyclingView::SetItemCount(int count) {
  RequireInit("SetItemCount");
  CheckCount(count, "SetItemCount");
  count_ = count;
  // Scrolling to the current start clamps it to the new count: with 10 visible in a list and the
  // window at 90, shrinking from 100 to 50 items moves it to 40.
  ScrollTo(first_);
}

void RecyclingView::ScrollTo(int first) {
  RequireInit("ScrollTo");
  const int stride = Stride();
  // The floor of 0 covers lists shorter than the window; std::clamp needs an upper bound no lower
  // than its lower one.
  const int last = std::max(0, count_ - visible_);
  int clamped = std::clamp(first, 0, last);
  // A grid's window starts at a row; rounding up keeps the last items in it.
  if (clamped % stride != 0) clamped = std::min(clamped + stride - clamped % stride, last);
  first_ = clamped - clamped % stride;
  Refresh();
}

void RecyclingView::SetVisibleCount(int count) {
  if (count < 1) {
    throw ArgumentOutOfRangeError("visibleCount must be >= 1, got " + std::to_string(count));
  }
  visible_ = count;
  // Before Init there is no provider to ask, so the size is only stored and Init's own Refresh
  // uses it.
  if (provider_) ScrollTo(first_);
}

GameObject* RecyclingView::ShownItem(int index) const {
  auto it = shown_.find(index);
  return it != shown_.end() ? it->second.Get() : nullptr;
}

int RecyclingView::ShownCount() const {
  int n = 0;
  // An entry whose object was destroyed stays in the map until the next Refresh, so it is not
  // counted.
  for (const auto& [index, ref] : shown_) n += ref.Get() != nullptr ? 1 : 0;
  return n;
}

void RecyclingView::Refresh() {
  const int end = std::min(count_, first_ + visible_);
  for (auto it = shown_.begin(); it != shown_.end();) {
    // Entries of destroyed objects are dropped even inside the window, which makes the loop below
    // ask the provider for that index again.
    if (it->first < first_ || it->first >= end || it->second.Get() == nullptr) {
      GameObject* item = it->second.Get();
      it = shown_.erase(it);
      GiveBack(item);
    } else {
      ++it;
    }
  }
  for (int i = first_; i < end; ++i) {
    if (shown_.count(i) != 0) continue;
    GameObject* item = provider_(*this, i);
    // An index left empty gets no entry, so the provider is asked for it again at each Refresh
    // while it stays in the window.
    if (item == nullptr) continue;
    // NewItem activates its items already; this covers objects the provider got elsewhere, which
    // GiveBack may have deactivated earlier.
    item->SetActive(true);
    shown_[i] = item;
  }
}

void RecyclingView::GiveBack(GameObject* item) {
  if (item == nullptr) return;
  item->SetActive(false);
  auto origin = origin_.find(item);
  // Only items made by NewItem are pooled; other objects are just deactivated. Comparing the
  // reference as well as the address rejects an entry left by a destroyed item whose address was
  // reused.
  if (origin != origin_.end() && origin->second.item.Get() == item) {
    pool_[origin->second.templateName].push_back(item);
  }
}

GameObject* RecyclingView::NewItem(std::string_view templateName) {
  auto pooled = pool_.find(templateName);
  if (pooled != pool_.end()) {
    auto& free = pooled->second;
    while (!free.empty()) {
      GameObject* item = free.back().Get();
      free.pop_back();
      // Pooled items can be destroyed while they wait; such entries are discarded and the search
      // goes on.
      if (item == nullptr) continue;
      item->SetActive(true);
      return item;
    }
  }
  const GameObject* source = nullptr;
  for (const GameObjectRef& t : templates_) {
    if (t.Get() != nullptr && t.Get()->Name() == templateName) {
      source = t.Get();
      break;
    }
  }
  if (source == nullptr) return nullptr;
  auto copy = copies_.find(templateName);
  if (copy == copies_.end()) {
    // Each template name is captured once, and later items of that name are instantiated from the
    // same capture until SetItemTemplates clears it.
    copy = copies_.emplace(std::string(templateName), Prefab::Capture(*source)).first;
  }
  GameObject* parent = content_.Get() != nullptr ? content_.Get() : &GetGameObject();
  GameObject& item = copy->second.Instantiate(GetGameObject().GetScene(), parent);
  item.SetActive(true);
  // Destroyed items leave the map here, before their address can name a new object.
  for (auto it = origin_.begin(); it != origin_.end();) {
    it = it->second.item.Get() == nullptr ? origin_.erase(it) : std::next(it);
  }
  origin_[&item] = Origin{&item, std::string(templateName)};
  return &item;
}

std::vector<GameObject*> RecyclingView::ItemTemplates() const {
  std::vector<GameObject*> out;
  out.reserve(templates_.size());
  // A destroyed template yields null here, so positions in the list are kept.
  for (const GameObjectRef& t : templates_) out.push_back(t.Get());
  return out;
}

void RecyclingView::SetItemTemplates(const std::vector<GameObject*>& templates) {
  templates_.assign(templates.begin(), templates.end());
  // Captures are looked up by name, so a kept one would go on producing the old template's items
  // for a new template of the same name.
  copies_.clear();
}

void RecyclingGridView::SetColumnCount(int columns) {
  // ScrollTo takes remainders by the column count, so zero would divide by zero.
  if (columns < 1) {
    throw ArgumentOutOfRangeError("columnCount must be >= 1, got " + std::to_string(columns));
  }
  columns_ = columns;
}

void RecyclingListView::Register(ComponentRegistry& registry) {
  ComponentTypeBuilder<RecyclingListView> type("RecyclingListView");
  AddViewFields(type);
  registry.Add(type.OnePerObject());
}

void RecyclingGridView::Register(ComponentRegistry& registry) {
  ComponentTypeBuilder<RecyclingGridView> type("RecyclingGridView");
  AddViewFields(type).Field("columnCount", &RecyclingGridView::ColumnCount,
                            &RecyclingGridView::SetColumnCount);
  registry.Add(type.OnePerObject());
}

}  // namespace ruvo::engine
