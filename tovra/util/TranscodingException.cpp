#include "tovra/util/TranscodingException.hpp"

namespace tovra {

// The shared code list has no transcoding entry yet; the type tells the kind.
TranscodingException::TranscodingException(const char *srcFile, unsigned int srcLine,
                                           const XMLCh *message, MemoryManager *manager)
    : XMLException(srcFile, srcLine, XMLExcepts::Gen_Internal, message, manager) {}

const XMLCh *TranscodingException::getType() const { return u"TranscodingException"; }

} // namespace tovra
