/*
 * Drives a UI element from a script table: Init takes the table and looks up its functions,
 * Refresh and a timed step call them, and Reset lets go of the table so that the item can be used
 * again. A script can reach the item through "this" and reset it in the middle of a call, so
 * "OnRefresh", "OnCo" and "OnReset" are called through local copies, and the state is tested again
 * afterwards. Rectangles are kept with a life reference, as they may be destroyed while the item
 * still points at them.
 */
#include "ui/ui_item.h"

#include <exception>
#include <string>

#include "common/errors.h"
#include "core/tools.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/timed_step/step_wait.h"
#include "engine/ui/rect_transform.h"
#include "script/bind/bind.h"
#include "ui/game_data_component.h"
#include "ui/service_lookup.h"

namespace ruvo::ui {

namespace {

// Completes the message "expected a script table, got ...". Init has already ruled out nil and
// tables; the default covers what is left, such as a coroutine.
const char* TypeName(int type) {
  switch (type) {
    case LUA_TNUMBER:
      return "a number";
    case LUA_TSTRING:
      return "a string";
    case LUA_TBOOLEAN:
      return "a boolean";
    case LUA_TFUNCTION:
      return "a function";
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      return "a userdata";
    default:
      return "a value that is not a table";
  }
}

}  // namespace

UIItem::UIItem() = default;
UIItem::~UIItem() = default;

engine::RectTransform* UIItem::RectTransform() const { return rectLife_.Alive() ? rect_ : nullptr; }

void UIItem::SetRectTransform(engine::RectTransform* rect) {
  rect_ = rect;
  rectLife_ = rect != nullptr ? rect->Life() : LifeRef();
}

engine::RectTransform* UIItem::Parent() const { return parentLife_.Alive() ? parent_ : nullptr; }

void UIItem::Init(const bind::LuaValue& userdata) {
  if (userdata.IsNil()) throw NullReferenceError("UIItem.Init: the table is nil");
  if (userdata.Type() != LUA_TTABLE) {
    throw InvalidCastError(std::string("UIItem.Init: expected a script table, got ") +
                           TypeName(userdata.Type()));
  }
  GetGameObject().SetActive(true);
  // The old step captures `this`, not the table, so if left running it would call the new table's
  // "OnCo" a second time in each frame.
  StopStep();
  mMeta = userdata.AsTable();
  mMeta.Set("this", this);
  mLuaOnInit = mMeta.Function("OnInit");
  mLuaOnReset = mMeta.Function("OnReset");
  mLuaOnRefresh = mMeta.Function("OnRefresh");
  mLuaOnCo = mMeta.Function("OnCo");
  SetRectTransform(dynamic_cast<engine::RectTransform*>(&GetTransform()));
  parent_ = dynamic_cast<engine::RectTransform*>(GetTransform().Parent());
  parentLife_ = parent_ != nullptr ? parent_->Life() : LifeRef();
  if (mLuaOnInit) mLuaOnInit.Call(mMeta);
  // Cleared between the two calls: a Finished set by "OnInit" is dropped, while one set by
  // "OnRefresh" lasts and keeps the per-frame step from starting.
  finished_ = false;
  Refresh();
  // "OnInit" or "OnRefresh" may have reset the item, which empties both of these.
  if (!mLuaOnCo || !mMeta) return;
  // The first call runs here rather than in the step, so that its error reaches Init's caller.
  CallOnCo();
  if (finished_ || !mLuaOnCo) return;
  bool first = true;
  step_ = StartTimedStep([this, first]() mutable {
    if (first) {  // the call of this frame was made above
      first = false;
      return engine::StepWait::NextFrame();
    }
    CallOnCo();
    // Reset empties mLuaOnCo, so an "OnCo" that resets its own item ends the step here even though
    // Reset also clears Finished.
    return finished_ || !mLuaOnCo ? engine::StepWait::Done() : engine::StepWait::NextFrame();
  });
}

void UIItem::CallOnCo() {
  // Copied: the call may reset or re-initialise the item.
  const bind::LuaFunction onCo = mLuaOnCo;
  const bind::LuaTable meta = mMeta;
  onCo.Call(meta);
}

bool UIItem::Refresh() {
  if (!mMeta) return true;
  if (mLuaOnRefresh) {
    const bind::LuaFunction onRefresh = mLuaOnRefresh;
    const bind::LuaTable meta = mMeta;
    onRefresh.Call(meta);
  }
  return finished_;
}

void UIItem::Reset() {
  std::exception_ptr failure;
  // Without a table there is nothing the script could reset (the item is free already).
  if (mLuaOnReset && mMeta) {
    // The error is held back so that the cleanup below runs in full; it is raised again as the
    // last act, when the item is already free.
    try {
      const bind::LuaFunction onReset = mLuaOnReset;
      const bind::LuaTable meta = mMeta;
      onReset.Call(meta);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  StopStep();
  GetGameObject().SetActive(false);
  finished_ = false;
  mMeta = {};
  mLuaOnInit = {};
  mLuaOnRefresh = {};
  mLuaOnCo = {};
  if (failure) std::rethrow_exception(failure);
}

void UIItem::StopStep() {
  if (step_) StopTimedStep(step_);
  step_ = {};
}

bool UIItem::SetScreenPointByWorld(float x, float y, float z, float& ox, float& oy) {
  ox = 0.0f;
  oy = 0.0f;
  const Ruvo::GameDataComponent* forms = Ruvo::detail::ServiceOr(Ruvo::Game::GameData());
  if (forms == nullptr) {
    throw NullReferenceError("UIItem.SetScreenPointByWorld: the built-in forms service is missing");
  }
  if (Parent() == nullptr) {
    throw NullReferenceError("UIItem.SetScreenPointByWorld: the item has no parent rectangle");
  }
  float px = 0.0f;
  float py = 0.0f;
  if (!Ruvo::Tools::WorldToUILocalPoint(x, y, z, forms->GetCamera(), forms->GetUICamera(), Parent(),
                                        px, py)) {
    return false;
  }
  // The point was mapped into Parent's space, which is the space a local position is measured in.
  GetTransform().SetLocalPosition({px, py, 0.0f});
  ox = px;
  oy = py;
  return true;
}

bool UIItem::ScreenScreenTowards(float speed, float x, float y, float z) {
  engine::Transform* rect = RectTransform();
  if (rect == nullptr) rect = &GetTransform();  // Tools names the missing rectangle
  return Ruvo::Tools::ScreenScreenTowards(rect, speed, x, y, z, 0.001f);
}

void UIItem::Register(engine::ComponentRegistry& registry) {
  registry.Add(engine::ComponentTypeBuilder<UIItem>("UIItem"));
}

}  // namespace ruvo::ui
