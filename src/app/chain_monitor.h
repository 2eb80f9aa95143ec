#pragma once
// Shows the start-up chain on the console as the headless runner plays it: the current
// language, the loading form's progress and text, and the frame on which each procedure was
// entered (the procedure machine logs the change itself, without the frame), the built-in
// dialog's title and message when it opens, and the resource download as a progress bar.
#include <cstdint>
#include <string>

#include "app/update_progress_bar.h"

namespace ruvo::app {

class ChainMonitor {
 public:
  /// `terminal`: the download's bar is redrawn in place rather than logged.
  explicit ChainMonitor(bool terminal = false) : bar_(terminal) {}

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
  bool dialogShown_ = false;
  UpdateProgressBar bar_;
  bool downloading_ = false;
};

}  // namespace ruvo::app
