/*
 * Registers the battle level, its data record, the level control and the camera driver with the
 * script environment. A script can build a level from its own records or obtain one by id through
 * Create or the control's ChangeBasePassLevel. Properties given only a getter are read-only, so
 * the control's level changes through its methods and not by assignment. Function objects adapt
 * the members that need an ownership transfer or a copied list.
 */
#include "battle/pass_level_lua.h"

#include <memory>

#include "battle/pass_level.h"
#include "battle/pass_level_control.h"
#include "battle/smooth_camera.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "script/bind/bind.h"
#include "script/engine_components_lua.h"
#include "script/engine_values_lua.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using namespace Ruvo::CombatLogic;
using ruvo::engine::Camera;

void BindPassLevel(bind::LuaEnv& env) {
  bind::BindEngineComponents(env);  // the cameras handed out

  bind::Class<PassLevel, CEntity>(env, "Ruvo.CombatLogic.PassLevel")
      // Records a script made are deleted by the level instead of going to the reference pool.
      .Constructor(
          [](std::unique_ptr<CEntity::Config> cfg, std::unique_ptr<PassLevel::PassLevelData> data) {
            // Both arguments are checked before either gives up its pointer, so a refused call
            // still frees whatever was passed in.
            if (!cfg) throw ruvo::NullReferenceError("a PassLevel needs a Config");
            if (!data) throw ruvo::NullReferenceError("a PassLevel needs a PassLevelData");
            // The level gets a plain pointer to the data while the unique_ptr still owns it. If
            // the constructor throws, that unique_ptr deletes the record; after success the
            // release below prevents a second delete.
            auto level = std::make_unique<PassLevel>(cfg.release(), data.get(), false);
            data.release();  // the level's from here on
            return level;
          })
      .StaticFunction("Create", &PassLevel::Create)
      .Property("Data", [](PassLevel& self) { return self.Data(); })
      .Property("Camera", [](PassLevel& self) { return self.Camera(); });

  using Data = PassLevel::PassLevelData;
  // ChangeBasePassLevel compares the requested id with the Id of the current level's record, so
  // writing Id on that record changes which request counts as already current.
  bind::Class<Data>(env, "Ruvo.CombatLogic.PassLevel.PassLevelData")
      .Constructor<>()
      .Field("Id", &Data::Id)
      .Field("BoardSize", &Data::BoardSize)
      .Field("LeftPos", &Data::LeftPos)
      .Field("RightPos", &Data::RightPos)
      .Field("ChessSize", &Data::ChessSize)
      .Method("Clear", &Data::Clear);

  // The mBasePassLevel property and GetCurrentPassLevel share one getter and both give null when
  // no level is current.
  bind::Class<PassLevelControl>(env, "Ruvo.CombatLogic.PassLevelControl")
      .Constructor<>()
      .Property("mBasePassLevel", &PassLevelControl::GetCurrentPassLevel)
      .Method("ChangeBasePassLevel", &PassLevelControl::ChangeBasePassLevel)
      .Method("LoadFinished", &PassLevelControl::LoadFinished)
      .Method("GetCurrentPassLevel", &PassLevelControl::GetCurrentPassLevel)
      .Method("GetBaseCamera", &PassLevelControl::GetBaseCamera)
      .Method("Destroy", &PassLevelControl::Destroy);

  bind::Class<SmoothCamera>(env, "Ruvo.CombatLogic.SmoothCamera")
      .Constructor<Camera*>()
      .Property("mCamera", &SmoothCamera::Camera, &SmoothCamera::SetCamera)
      .Property("mList",
                [](SmoothCamera& self) {
                  // Builds a new vector on each read. Adding or removing entries in it does not
                  // touch the camera's own list, but the shared pointers still lead to the same
                  // points.
                  return std::vector<std::shared_ptr<SmoothCamera::Point>>(self.List().begin(),
                                                                           self.List().end());
                })
      .Property("mCurPoint", [](SmoothCamera& self) { return self.CurPoint(); })
      .Method("SetTransform", &SmoothCamera::SetTransform)
      .Method("AddPoint", &SmoothCamera::AddPoint)
      .Method("Update", &SmoothCamera::Update)
      .Method("Destroy", &SmoothCamera::Destroy);

  using Point = SmoothCamera::Point;
  // Euler goes through a getter and setter pair, whereas the other four are bound directly as data
  // members.
  bind::Class<Point>(env, "Ruvo.CombatLogic.SmoothCamera.Point")
      .Constructor<>()
      .Field("Pos", &Point::Pos)
      .Field("Rotate", &Point::Rotate)
      .Field("Duration", &Point::Duration)
      .Field("Time", &Point::Time)
      .Property("Euler", &Point::Euler, &Point::SetEuler);
}

}  // namespace Ruvo
