#pragma once
// Shows the start-up chain on the console as the headless runner plays it: the current
// language and the loading form's progress and text (the procedure machine logs its changes).
#include <string>

namespace ruvo::app {

class ChainMonitor {
 public:
  /// Logs what changed since the last call; call once after each frame.
  void Observe();

 private:
  std::string language_;
  bool loadingShown_ = false;
  float progress_ = -1.0f;
  std::string description_;
};

}  // namespace ruvo::app
