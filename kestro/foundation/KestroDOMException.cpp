/*
 * Defines the exception's out-of-line destructor and its stored-code accessor.
 */
#include "kestro/foundation/KestroDOMException.hpp"

namespace kestro {

KestroDOMException::~KestroDOMException() = default;

int KestroDOMException::getExceptionCode() const noexcept { return m_code; }

} // namespace kestro
