#pragma once
// The one small hierarchy of errors that operations raise to their callers. The message is
// what a script sees when the error crosses the script boundary.
#include <stdexcept>
#include <string>

namespace ruvo {

/// Base of every error the host raises on purpose.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  /// Short name of the kind, e.g. "ArgumentOutOfRange".
  virtual const char* Kind() const noexcept { return "Error"; }
};

#define RUVO_ERROR_KIND(Name)                                              \
  class Name##Error : public Error {                                       \
   public:                                                                 \
    using Error::Error;                                                    \
    const char* Kind() const noexcept override { return #Name; }           \
  };

RUVO_ERROR_KIND(NullReference)     // a required object is missing or already destroyed
RUVO_ERROR_KIND(InvalidCast)       // a value is not of the type asked for
RUVO_ERROR_KIND(Argument)          // an argument is malformed
RUVO_ERROR_KIND(ArgumentOutOfRange)  // an index, offset or count is outside its range
RUVO_ERROR_KIND(InvalidOperation)  // the object's state does not allow the call
RUVO_ERROR_KIND(NotSupported)      // the operation is not offered
RUVO_ERROR_KIND(Cryptographic)     // a cipher failed (bad key, bad padding)
RUVO_ERROR_KIND(FileNotFound)      // a file that must exist does not
RUVO_ERROR_KIND(IO)                // the file system refused an operation
RUVO_ERROR_KIND(Format)            // text that must parse does not
RUVO_ERROR_KIND(Script)            // a script raised an error inside a host-initiated call

#undef RUVO_ERROR_KIND

}  // namespace ruvo
