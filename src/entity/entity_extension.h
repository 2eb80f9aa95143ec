#pragma once
// Shows entities through the registry's entity service with ids drawn from one counter:
// -1, -2, -3, ... over the whole run, never reused. Each call returns its id at once, before
// anything has loaded. The four non-generic forms show script entities (LuaEntityLogic, the
// asset path as given, priority 100 unless given, the script table as user data); the generic
// forms show logic T with the model name turned into its prefab path (priority 0 unless given).
// Without an entity service a show is an InvalidOperationError and allocates no id.
#include <any>
#include <string>

#include "core/asset_utility.h"
#include "framework/entity/entity_logic_type.h"

namespace Ruvo {

class EntityExtension {
 public:
  EntityExtension() = delete;

  /// The group of shows that name none.
  static constexpr const char* kDefaultGroup = "LuaEntity";
  /// The priority of script entities that name none.
  static constexpr int kScriptPriority = 100;

  /// The last id handed out (0 before the first).
  static inline int s_SerialId = 0;

  /// A script entity in "LuaEntity" at priority 100.
  static int ShowEntity(const std::string& assetpath, std::any userdata);
  /// A script entity in `entityGroup` at priority 100.
  static int ShowEntity(const std::string& assetpath, const std::string& entityGroup,
                        std::any userdata);
  /// A script entity in "LuaEntity" at `priority`.
  static int ShowEntity(const std::string& assetpath, int priority, std::any userdata);
  /// A script entity in `entityGroup` at `priority`.
  static int ShowEntity(const std::string& assetpath, const std::string& entityGroup, int priority,
                        std::any userdata);

  /// Model `assetpath` with logic T in "LuaEntity" at priority 0.
  template <class T>
  static int ShowEntity(const std::string& assetpath, std::any userdata) {
    return Show(LogicType<T>(), AssetUtility::GetPrefabPath(assetpath), kDefaultGroup, 0,
                std::move(userdata));
  }
  /// Model `assetpath` with logic T in `group` at priority 0.
  template <class T>
  static int ShowEntity(const std::string& assetpath, const std::string& group, std::any userdata) {
    return Show(LogicType<T>(), AssetUtility::GetPrefabPath(assetpath), group, 0,
                std::move(userdata));
  }
  /// Model `assetpath` with logic T in "LuaEntity" at `priority`.
  template <class T>
  static int ShowEntity(const std::string& assetpath, int priority, std::any userdata) {
    return Show(LogicType<T>(), AssetUtility::GetPrefabPath(assetpath), kDefaultGroup, priority,
                std::move(userdata));
  }
  /// Model `assetpath` with logic T in `group` at `priority`.
  template <class T>
  static int ShowEntity(const std::string& assetpath, const std::string& group, int priority,
                        std::any userdata) {
    return Show(LogicType<T>(), AssetUtility::GetPrefabPath(assetpath), group, priority,
                std::move(userdata));
  }

 private:
  // Made once per logic type: making one demangles the type's name.
  template <class T>
  static const ruvo::framework::EntityLogicType& LogicType() {
    static const ruvo::framework::EntityLogicType type = ruvo::framework::EntityLogicType::Of<T>();
    return type;
  }
  static int Show(const ruvo::framework::EntityLogicType& type, const std::string& asset,
                  const std::string& group, int priority, std::any userdata);
};

}  // namespace Ruvo
