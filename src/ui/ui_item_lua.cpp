/*
 * Exposes items and their pools to one script environment, with small adapters where a C++
 * signature does not suit a script. The component type goes into the global registry first, then
 * the engine classes that the members take or return, then the two classes themselves. Scripts can
 * construct a pool but not an item.
 */
#include "ui/ui_item_lua.h"

#include <memory>
#include <string>
#include <tuple>
#include <typeindex>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "script/bind/bind.h"
#include "script/engine_components_lua.h"
#include "script/engine_objects_lua.h"
#include "ui/ui_item.h"
#include "ui/ui_item_pool.h"

namespace ruvo::ui {

void BindUIItems(bind::LuaEnv& env) {
  auto& registry = engine::ComponentRegistry::Global();
  // The registry is global while this function runs per environment, so the type is added just
  // when it is not there yet.
  if (registry.Find(std::type_index(typeid(UIItem))) == nullptr) UIItem::Register(registry);
  bind::BindEngineComponents(env);
  bind::BindEngineObjects(env);  // the objects and rectangles items and pools hand out

  bind::Class<UIItem>(env, "Ruvo.UIItem")
      .Property("Finished", &UIItem::Finished, &UIItem::SetFinished)
      .Property("RectTransform", &UIItem::RectTransform, &UIItem::SetRectTransform)
      .Property("Parent", &UIItem::Parent)
      .Method("Init", [](UIItem& self, bind::LuaValue userdata) { self.Init(userdata); })
      .Method("Refresh", &UIItem::Refresh)
      .Method("Reset", &UIItem::Reset)
      .Method("SetScreenPointByWorld",
              [](UIItem& self, float x, float y, float z) {
                // The C++ method writes ox and oy through references, which a script cannot pass,
                // so all three results travel in a tuple.
                float ox = 0.0f;
                float oy = 0.0f;
                const bool ok = self.SetScreenPointByWorld(x, y, z, ox, oy);
                return std::tuple<bool, float, float>(ok, ox, oy);
              })
      .Method("ScreenScreenTowards", &UIItem::ScreenScreenTowards);

  bind::Class<UIItemPool>(env, "Ruvo.UIItemPool")
      .Constructor([](std::string name, engine::GameObject* itemTemplate, int capacity) {
        // Handed over as a unique_ptr, so the binding owns the pool from here on.
        return std::make_unique<UIItemPool>(std::move(name), itemTemplate, capacity);
      })
      .Property("mTemplate", &UIItemPool::Template, &UIItemPool::SetTemplate)
      .Field("mPoolCapacity", &UIItemPool::mPoolCapacity)
      .Property("Parent", &UIItemPool::Parent, &UIItemPool::SetParent)
      .Method("ShowItem", [](UIItemPool& self, bind::LuaValue table) { self.ShowItem(table); })
      .Method("Update", &UIItemPool::Update)
      .Method("HideItem", &UIItemPool::HideItem)
      .Method("HideAllItem", &UIItemPool::HideAllItem)
      .Method("Destroy", &UIItemPool::Destroy);
}

}  // namespace ruvo::ui
