#pragma once
// The resource update's progress on the console: a bar with the loading form's text (which
// carries the counts, lengths and speed), redrawn in place on a terminal and logged as one
// line per ten percent otherwise, so a log file stays short.
#include <string>

namespace ruvo::app {

class UpdateProgressBar {
 public:
  /// `terminal`: redraw one line of standard error in place.
  explicit UpdateProgressBar(bool terminal) : terminal_(terminal) {}

  /// Shows `progress` (0 to 1) with `text`.
  void Show(float progress, const std::string& text);
  /// Ends the bar (a terminal's line is closed); a later Show starts a new one.
  void Finish();

  /// "[##########----------]  50% text": twenty cells, the percentage rounded down.
  static std::string Render(float progress, const std::string& text);

 private:
  bool terminal_;
  bool open_ = false;   // a terminal line is being redrawn
  int lastTenth_ = -1;  // last ten-percent step logged
};

}  // namespace ruvo::app
