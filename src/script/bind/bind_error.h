#pragma once
// Errors crossing the script boundary. A script error inside a host-initiated call becomes a
// LuaScriptError; a C++ exception inside a bound call becomes a script error whose message is
// the exception's, after the script's position and the member's full name
// ("main:12: Ruvo.Crypt.AESEncrypt: Invalid key size..."). A LuaScriptError that leaves a bound
// call is the script's own error and is raised again as the script raised it.
// The Conversion/Destroyed/Binding errors are what the binding itself raises.
#include <memory>
#include <string>
#include <string_view>

#include "common/errors.h"

namespace ruvo::bind {

namespace detail {
struct RefCell;
}

/// A script error raised inside a call the host made into Lua: message and traceback.
class LuaScriptError : public ScriptError {
 public:
  LuaScriptError(std::string message, std::string traceback,
                 std::shared_ptr<const detail::RefCell> value = nullptr);
  /// The error's own text, without the traceback.
  const std::string& Message() const noexcept { return message_; }
  /// Lua's "stack traceback:" text, empty when none was taken (syntax or memory errors).
  const std::string& Traceback() const noexcept { return traceback_; }
  /// The value the script raised (any type), null when none was kept; a bound call that this
  /// error leaves raises it again unchanged.
  const std::shared_ptr<const detail::RefCell>& Value() const noexcept { return value_; }

 private:
  std::string message_;
  std::string traceback_;
  std::shared_ptr<const detail::RefCell> value_;
};

/// A Lua value that does not convert to the C++ type asked for. `Index()` is the Lua stack
/// index of the value; bound calls turn it into "bad argument N (...)".
class ConversionError : public InvalidCastError {
 public:
  ConversionError(int index, const std::string& what) : InvalidCastError(what), index_(index) {}
  int Index() const noexcept { return index_; }

 private:
  int index_;
};

/// A script used a host object that no longer exists.
class DestroyedObjectError : public NullReferenceError {
 public:
  using NullReferenceError::NullReferenceError;
};

/// Misuse of the binding from a script (unknown member, wrong argument count, no overload,
/// read-only property). The message is complete and names the member.
class BindingError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

}  // namespace ruvo::bind
