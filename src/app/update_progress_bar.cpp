/*
 * Formats update progress as a text bar and writes it either over one terminal line or as log
 * lines at each new tenth.
 */
#include "app/update_progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/log/log.h"

namespace ruvo::app {
namespace {

constexpr int kCells = 20;

// NaN needs its own case: std::clamp would pass it through, and converting it to int is undefined.
float Clamp(float progress) {
  return std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
}

}  // namespace

std::string UpdateProgressBar::Render(float progress, const std::string& text) {
  const float p = Clamp(progress);
  // Both values round down: 0.375 gives 7 of 20 cells and 37%.
  const int filled = static_cast<int>(std::floor(p * kCells));
  const int percent = static_cast<int>(std::floor(p * 100.0f));
  std::string bar = "[" + std::string(filled, '#') + std::string(kCells - filled, '-') + "] ";
  const std::string number = std::to_string(percent) + "%";
  bar += std::string(4 - std::min<std::size_t>(4, number.size()), ' ') + number;
  if (!text.empty()) bar += " " + text;
  return bar;
}

void UpdateProgressBar::Show(float progress, const std::string& text) {
  if (terminal_) {
    // Carriage return and erase-to-end redraw the same line.
    std::fprintf(stderr, "\r%s\x1b[K", Render(progress, text).c_str());
    std::fflush(stderr);
    open_ = true;
    return;
  }
  const int tenth = static_cast<int>(std::floor(Clamp(progress) * 10.0f));
  // Progress that falls back logs nothing until Finish resets the step to -1, which lets a new bar
  // log its 0%.
  if (tenth <= lastTenth_) return;
  lastTenth_ = tenth;
  framework::Log::Info("update {0}", Render(progress, text));
}

void UpdateProgressBar::Finish() {
  if (open_) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  open_ = false;
  lastTenth_ = -1;
}

}  // namespace ruvo::app
