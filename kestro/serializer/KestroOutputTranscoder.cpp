/*
 * Defines out of line the virtual destructor that concrete transcoders override.
 */
#include "kestro/serializer/KestroOutputTranscoder.hpp"

namespace kestro {

KestroOutputTranscoder::~KestroOutputTranscoder() = default;

} // namespace kestro
