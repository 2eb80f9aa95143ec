/*
 * Holds the checks and error messages that do not depend on the record type, so the parser
 * template shares one compiled copy of them.
 */
#include "core/x_memory_parser.h"

#include <string>

#include "common/errors.h"

namespace Ruvo {

void XMemoryParserBase::ThrowIndexOutOfRange(int index, std::size_t recordSize,
                                             std::size_t byteLength) {
  throw ruvo::ArgumentOutOfRangeError("XMemoryParser: record " + std::to_string(index) + " of " +
                                      std::to_string(recordSize) + " bytes lies outside the " +
                                      std::to_string(byteLength) + "-byte buffer");
}

// Returns the count unchanged, so that a constructor can check it inside its initialiser list.
int XMemoryParserBase::CheckMaxCount(int maxCount) {
  if (maxCount < 0) {
    throw ruvo::ArgumentOutOfRangeError("XMemoryParser: MaxCount " + std::to_string(maxCount) +
                                        " is negative");
  }
  return maxCount;
}

void XMemoryParserBase::CheckArray(const Bytes* bytes) {
  if (bytes == nullptr) throw ruvo::NullReferenceError("XMemoryParser: the byte array is missing");
}

// A null address is accepted with a length of zero, since such a view has no records to read.
void XMemoryParserBase::CheckAddress(const void* address, std::size_t byteLength) {
  if (address == nullptr && byteLength != 0) {
    throw ruvo::NullReferenceError("XMemoryParser: the address is null");
  }
}

}  // namespace Ruvo
