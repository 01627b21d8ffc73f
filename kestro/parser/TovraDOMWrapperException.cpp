/*
 * Builds wrapper exceptions on the base class's code translation.
 */
#include "kestro/parser/TovraDOMWrapperException.hpp"

namespace kestro {

// Translates first because the base constructor for an int stores its code untranslated.
TovraDOMWrapperException::TovraDOMWrapperException(int code) noexcept
    : TovraDOMException(translateErrorCode(code)) {}

TovraDOMWrapperException::TovraDOMWrapperException(const tovra::DOMException &exception) noexcept
    : TovraDOMException(exception) {}

TovraDOMWrapperException::~TovraDOMWrapperException() = default;

} // namespace kestro
