// The node model's exception, carrying a numeric code.
#pragma once

namespace kestro {

/// Thrown by node implementations and tree builders. The code keeps the W3C
/// DOM numbering (1-15) and adds the library's own codes from 201.
class KestroDOMException {
public:
  enum ExceptionCode {
    INDEX_SIZE_ERR = 1,
    DOMSTRING_SIZE_ERR = 2,
    HIERARCHY_REQUEST_ERR = 3,
    WRONG_DOCUMENT_ERR = 4,
    INVALID_CHARACTER_ERR = 5,
    NO_DATA_ALLOWED_ERR = 6,
    NO_MODIFICATION_ALLOWED_ERR = 7,
    NOT_FOUND_ERR = 8,
    NOT_SUPPORTED_ERR = 9,
    INUSE_ATTRIBUTE_ERR = 10,
    INVALID_STATE_ERR = 11,
    SYNTAX_ERR = 12,
    INVALID_MODIFICATION_ERR = 13,
    NAMESPACE_ERR = 14,
    INVALID_ACCESS_ERR = 15,
    UNKNOWN_ERR = 201,
    TRANSCODING_ERR = 202
  };

  explicit KestroDOMException(int code = UNKNOWN_ERR) noexcept : m_code(code) {}
  KestroDOMException(const KestroDOMException &) = default;
  KestroDOMException &operator=(const KestroDOMException &) = default;
  virtual ~KestroDOMException();

  virtual int getExceptionCode() const noexcept;

private:
  int m_code;
};

} // namespace kestro
