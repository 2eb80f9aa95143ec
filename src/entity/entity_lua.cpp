#include "entity/entity_lua.h"

#include <optional>
#include <string>

#include "entity/sound_extension.h"
#include "script/bind/bind.h"

namespace Ruvo {
namespace bind = ruvo::bind;
using bind::LuaValue;

namespace {

// A script's user data travels with the sound as the script value itself; nil travels as none.
std::any ToUserData(LuaValue userData) {
  if (userData.IsNil()) return {};
  return std::any(std::move(userData));
}

}  // namespace

void BindSound(bind::LuaEnv& env) {
  // Entities are named by id until the entity service exists; nil plays unbound.
  bind::Class<SoundExtension>(env, "Ruvo.SoundExtension")
      .Constant("FadeVolumeDuration", SoundExtension::FadeVolumeDuration)
      .StaticProperty("s_MusicSerialId", [] { return SoundExtension::s_MusicSerialId; })
      .StaticFunction("PlayMusic",
                      [](const std::string& music, LuaValue userData) {
                        return SoundExtension::PlayMusic(music, ToUserData(std::move(userData)));
                      })
      .StaticFunction("StopMusic", &SoundExtension::StopMusic)
      .StaticFunction("PlaySfx",
                      [](const std::string& sfx, int priority, bool loop, float volume,
                         std::optional<int> bindingEntity, LuaValue userData) {
                        return SoundExtension::PlaySfx(sfx, priority, loop, volume, bindingEntity,
                                                       ToUserData(std::move(userData)));
                      })
      .StaticFunction("StopSfx", &SoundExtension::StopSfx)
      .StaticFunction("PlayUISfx",
                      [](const std::string& uiSfx, int priority, float volume, LuaValue userData) {
                        return SoundExtension::PlayUISfx(uiSfx, priority, volume,
                                                         ToUserData(std::move(userData)));
                      })
      .StaticFunction("IsMuted", &SoundExtension::IsMuted)
      .StaticFunction("Mute", &SoundExtension::Mute)
      .StaticFunction("GetVolume", &SoundExtension::GetVolume)
      .StaticFunction("SetVolume", &SoundExtension::SetVolume);
}

}  // namespace Ruvo
