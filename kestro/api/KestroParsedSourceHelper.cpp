/*
 * Defines the virtual destructor through which an owner deletes a concrete helper.
 */
#include "kestro/api/KestroParsedSourceHelper.hpp"

namespace kestro {

KestroParsedSourceHelper::~KestroParsedSourceHelper() = default;

} // namespace kestro
