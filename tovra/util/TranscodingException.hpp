// The error raised when text cannot be converted between UTF-16 and an encoding.
#pragma once

#include "tovra/util/XMLException.hpp"

namespace tovra {

/// Thrown by transcoders and by the allocating XMLString::transcode forms when a
/// character cannot be represented in the target encoding or a byte sequence is
/// not valid in the source encoding. The message names the offending character
/// (as U+XXXX) or bytes, and the encoding.
class TranscodingException : public XMLException {
public:
  TranscodingException(const char *srcFile, unsigned int srcLine, const XMLCh *message,
                       MemoryManager *manager = nullptr);

  const XMLCh *getType() const override;
};

} // namespace tovra
