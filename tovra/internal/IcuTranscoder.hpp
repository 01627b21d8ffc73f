// The ICU-backed transcoder, reached only through these functions so that no
// ICU type leaves tovra/internal.
#pragma once

#include "tovra/util/TransService.hpp"

namespace tovra::detail {

/// A transcoder for the encoding, from `manager`, or null and the reason.
XMLTranscoder *makeIcuTranscoder(const XMLCh *encodingName, XMLTransService::Codes &resultCode,
                                 XMLSize_t blockSize, MemoryManager *manager);

/// The back end's canonical name for the encoding (as used by the
/// transcoders, so "UTF-16" answers "UTF-16BE"), or null when unknown.
/// From `manager`.
XMLCh *icuCanonicalName(const XMLCh *encodingName, MemoryManager *manager);

} // namespace tovra::detail
