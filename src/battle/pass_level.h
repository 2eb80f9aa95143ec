#pragma once
// A battle level: the level model shown through the entity wrapper, with the geometry that
// places both sides' grids on it and the camera found on the model once it is shown.
//
//   std::unique_ptr<PassLevel> level = PassLevel::Create(3);   // row 3 of "passlevel"
//   int rows = level->Data()->ChessSize.x;                      // complete at once
//   ...                                                         // a later frame shows it
//   if (level->IsLoaded()) camera = level->Camera();
//   level->Destroy();
//
// Create reads the whole row before it asks for the model, so a row that is missing or lacks
// a value fails with nothing shown and both records back in the reference pool. A model
// without a camera is shown with Camera null and an error logged: the battle needs one.
// Main thread only.
#include <memory>

#include "battle/pass_level_data.h"
#include "common/trackable.h"
#include "entity/c_entity.h"

namespace ruvo::engine {
class Camera;
}

namespace Ruvo::CombatLogic {

class PassLevel : public CEntity {
 public:
  using PassLevelData = CombatLogic::PassLevelData;

  /// The level of row `passid` of "passlevel"; its model starts loading at once. An unknown id
  /// logs "passid:{0} is null in config" and fails with "Value failed, table is nil.Asset"; a
  /// row without an asset is an ArgumentError; a missing vector or grid size fails with the
  /// conversion error naming it.
  static std::unique_ptr<PassLevel> Create(int passid);

  /// Shows `cfg`'s model (see CEntity) and keeps `data`, which it owns once constructed (a
  /// construction that throws leaves `data` to the caller); `pooled` says whether both records
  /// go back to the reference pool or are deleted. A null `data` is a NullReferenceError.
  PassLevel(Config* cfg, PassLevelData* data, bool pooled = true);
  ~PassLevel() override;

  /// The base show, then the first camera on the model's root or any object below it.
  void OnShow(CEntityLogic& ent) override;
  /// Gives the data back and forgets the camera, then the base destroy.
  void Destroy() override;

  /// The level's geometry; null after Destroy.
  PassLevelData* Data() const { return data_; }
  /// The camera of the shown model, or null (before the show, without one, after Destroy).
  ruvo::engine::Camera* Camera() const;

 private:
  void ReleaseData() noexcept;

  PassLevelData* data_ = nullptr;
  bool dataPooled_ = true;
  ruvo::engine::Camera* camera_ = nullptr;
  ruvo::LifeRef cameraLife_;
};

}  // namespace Ruvo::CombatLogic
