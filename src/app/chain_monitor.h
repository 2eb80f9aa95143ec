#pragma once
// Shows the start-up chain on the console as the headless runner plays it: the current
// language, the loading form's progress and text, and the frame on which each procedure was
// entered (the procedure machine logs the change itself, without the frame).
#include <cstdint>
#include <string>

namespace ruvo::app {

class ChainMonitor {
 public:
  /// Logs what changed since the last call; call once after each frame, with its number.
  void Observe(std::int64_t frame);
  /// Frame on which the script procedure was first seen; -1 while it was not.
  std::int64_t ScriptProcedureFrame() const { return scriptProcedureFrame_; }

 private:
  const void* procedure_ = nullptr;
  std::int64_t scriptProcedureFrame_ = -1;
  std::string language_;
  bool loadingShown_ = false;
  float progress_ = -1.0f;
  std::string description_;
};

}  // namespace ruvo::app
