/*
 * Marks each record drawn from the pool so that PlaySound knows to return it.
 */
#include "framework/sound/play_sound_params.h"

namespace ruvo::framework {

PlaySoundParams* PlaySoundParams::Create() {
  auto* params = ReferencePool::Acquire<PlaySoundParams>();
  params->referenced_ = true;
  return params;
}

void PlaySoundParams::Clear() { *this = PlaySoundParams(); }

}  // namespace ruvo::framework
