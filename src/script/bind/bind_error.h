#pragma once
// Errors crossing the script boundary. A script error inside a host-initiated call becomes a
// LuaScriptError; a C++ exception inside a bound call becomes a script error with the same
// message. The Conversion/Destroyed/Binding errors are what the binding itself raises.
#include <string>
#include <string_view>

#include "common/errors.h"

namespace ruvo::bind {

/// A script error raised inside a call the host made into Lua: message and traceback.
class LuaScriptError : public ScriptError {
 public:
  LuaScriptError(std::string message, std::string traceback);
  /// The error's own text, without the traceback.
  const std::string& Message() const noexcept { return message_; }
  /// Lua's "stack traceback:" text, empty when none was taken (syntax or memory errors).
  const std::string& Traceback() const noexcept { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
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
