#pragma once
// Runs a callback into game code (a logic's hook, a helper) and turns what it throws into text,
// so a service can report the failure and go on with what it was doing.
#include <exception>
#include <optional>
#include <string>

namespace ruvo::framework {

/// Runs `f`; what it threw, as text, or nothing.
template <class F>
std::optional<std::string> GuardHook(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("an unknown exception");
  }
  return std::nullopt;
}

}  // namespace ruvo::framework
