#pragma once
// Small helpers the start-up procedures share: the engine, and the settings save and the
// refusal that must not stop the frame.
#include <string_view>

namespace ruvo::engine {
class Engine;
}
namespace ruvo::framework {
class SettingComponent;
}  // namespace ruvo::framework

namespace Ruvo {

/// The engine that runs the procedure service; null without one.
ruvo::engine::Engine* StartupEngine();
/// Saves the settings; a failure is logged as an error (the values stay in memory).
void SaveSettings(ruvo::framework::SettingComponent& setting);
/// Logs `message` as an error and asks the application to quit.
void RefuseAndQuit(std::string_view message);

}  // namespace Ruvo
