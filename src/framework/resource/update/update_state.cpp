/*
 * Loads and saves the small JSON record of which resource set is in use. Load treats an absent
 * file as a fresh start and sends every problem with an existing one through a single catch. Save
 * writes the same five keys that Load looks up, so a renamed key must change in both.
 */
#include "framework/resource/update/update_state.h"

#include <nlohmann/json.hpp>

#include "framework/resource/update/update_files.h"
#include "framework/resource/update/version_list.h"

namespace ruvo::framework {
namespace {

constexpr std::int64_t kMaxStateBytes = 1 << 20;

// A set name must be a single path segment, hence no '/'. Empty is valid and stands for no
// downloaded set.
bool IsSetName(const std::string& name) {
  return name.empty() || (CheckUpdateName(name).empty() && name.find('/') == std::string::npos);
}

}  // namespace

UpdateState UpdateState::Load(const std::filesystem::path& path, bool* damaged) {
  if (damaged != nullptr) *damaged = false;
  UpdateState state;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return state;
  const auto text = ReadSmallFile(path, kMaxStateBytes);
  try {
    if (!text) throw std::runtime_error("unreadable");
    const auto json = nlohmann::json::parse(*text);
    // A missing key takes its default, but a value of the wrong type throws and counts as damage.
    state.current = json.value("Current", std::string());
    state.previous = json.value("Previous", std::string());
    state.trial = json.value("Trial", false);
    state.starting = json.value("Starting", false);
    for (const auto& v : json.value("Refused", nlohmann::json::array())) {
      state.refused.insert(v.get<std::int32_t>());
    }
    if (!IsSetName(state.current) || !IsSetName(state.previous)) throw std::runtime_error("names");
    return state;
  } catch (const std::exception&) {
    if (damaged != nullptr) *damaged = true;
    // A new object is returned because `state` may already be half filled.
    return UpdateState{};
  }
}

void UpdateState::Save(const std::filesystem::path& path) const {
  nlohmann::ordered_json json = {{"Current", current},   {"Previous", previous},
                                 {"Trial", trial},       {"Starting", starting},
                                 {"Refused", refused}};
  WriteFileAtomically(path, json.dump(1));
}

}  // namespace ruvo::framework
