/*
 * Reads a table of animation states from text, looks states up by name and writes the table back
 * as text. Parse splits the text at ";" and hands each finished entry to Add, which is where
 * names, lengths and duplicates are checked. ToString writes the same form that Parse reads.
 */
#include "engine/animation/animation_state_table.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "common/errors.h"

namespace ruvo::engine {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The words are views into the entry, so they are valid only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view entry) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < entry.size()) {
    while (i < entry.size() && IsBlank(entry[i])) ++i;
    std::size_t start = i;
    while (i < entry.size() && !IsBlank(entry[i])) ++i;
    if (i > start) words.push_back(entry.substr(start, i - start));
  }
  return words;
}

// A blank or ";" inside a name would split it when the text form is parsed again.
void CheckName(std::string_view name) {
  if (name.empty()) throw ArgumentError("an animation state needs a name");
  for (char c : name) {
    if (IsBlank(c) || c == ';') {
      throw ArgumentError("the animation state name '" + std::string(name) +
                          "' holds a space or ';'");
    }
  }
}

// Playback divides by this length, so zero must not get in.
void CheckLength(std::string_view name, float length) {
  if (!std::isfinite(length) || length <= 0.0f) {
    throw ArgumentError("the animation state '" + std::string(name) +
                        "' needs a length in seconds > 0");
  }
}

}  // namespace

AnimationStateTable AnimationStateTable::Parse(std::string_view text) {
  AnimationStateTable table;
  std::size_t begin = 0;
  // At begin == size there is one more entry, an empty one, which is skipped below; end + 1 then
  // passes the size and ends the loop.
  while (begin <= text.size()) {
    std::size_t end = text.find(';', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(begin, end - begin);
    begin = end + 1;
    std::vector<std::string_view> words = Words(entry);
    if (words.empty()) continue;  // empty entries (a trailing ';') are allowed
    const std::string quoted = "'" + std::string(entry) + "'";
    if (words.size() < 2 || words.size() > 3) {
      throw ArgumentError("the animation state " + quoted + " is not 'name length [loop]'");
    }
    AnimationState state;
    state.name = std::string(words[0]);
    const std::string number(words[1]);
    float length = 0.0f;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), length);
    // The whole word must be used up, so "1.5s" is refused. Words such as "inf" do parse and are
    // caught by CheckLength in Add.
    if (ec != std::errc() || ptr != number.data() + number.size()) {
      throw ArgumentError("the animation state " + quoted + " has no valid length");
    }
    state.length = length;
    if (words.size() == 3) {
      if (words[2] != "loop") {
        throw ArgumentError("the animation state " + quoted + " ends in '" + std::string(words[2]) +
                            "', not 'loop'");
      }
      state.loop = true;
    }
    table.Add(std::move(state));
  }
  return table;
}

// All checks come before the insertion, so a refused state leaves the table as it was.
void AnimationStateTable::Add(AnimationState state) {
  CheckName(state.name);
  CheckLength(state.name, state.length);
  if (Find(state.name) != nullptr) {
    throw ArgumentError("the animation state '" + state.name + "' is given twice");
  }
  states_.push_back(std::move(state));
}

// The pointer refers to the table's own element and must not outlive it. Names are unique, so the
// first hit is the only one.
const AnimationState* AnimationStateTable::Find(std::string_view name) const {
  for (const AnimationState& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::string AnimationStateTable::ToString() const {
  std::ostringstream out;
  out.precision(9);  // enough digits for a float to read back unchanged
  // Gives, for example, "idle 1.5 loop; hit 0.5", with no separator after the last state.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (i > 0) out << "; ";
    out << states_[i].name << ' ' << states_[i].length;
    if (states_[i].loop) out << " loop";
  }
  return out.str();
}

}  // namespace ruvo::engine
