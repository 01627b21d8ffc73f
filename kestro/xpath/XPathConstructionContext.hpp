// What the XPath compiler needs from its surroundings.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/ProblemListenerBase.hpp"

namespace kestro {

/// The services the compiler uses while it builds an expression: a string pool for
/// the token texts (the pool must outlive every XPath compiled through the context),
/// scratch strings, and problem reporting. A problem of classification error is
/// expected not to return: implementations throw.
class XPathConstructionContext : public ProblemListenerBase {
public:
  explicit XPathConstructionContext(MemoryManager &manager) : m_memoryManager(manager) {}
  ~XPathConstructionContext() override;

  XPathConstructionContext(const XPathConstructionContext &) = delete;
  XPathConstructionContext &operator=(const XPathConstructionContext &) = delete;

  /// Returns the context to its initial state between compilations.
  virtual void reset() = 0;

  /// The pool's one copy of `text`; valid as long as the pool.
  virtual const KestroDOMString &getPooledString(const KestroDOMString &text) = 0;
  /// The pool's one copy of `length` units (npos: up to the terminator).
  virtual const KestroDOMString &
  getPooledString(const KestroDOMChar *text,
                  KestroDOMString::size_type length = KestroDOMString::npos) = 0;

  /// Lends a scratch string, empty; give it back with releaseCachedString.
  virtual KestroDOMString &getCachedString() = 0;
  /// Takes a lent string back; false when it was not lent by this context.
  virtual bool releaseCachedString(KestroDOMString &text) = 0;

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

  /// Borrows a scratch string for the lifetime of the guard.
  class GetCachedString {
  public:
    explicit GetCachedString(XPathConstructionContext &context)
        : m_context(&context), m_string(&context.getCachedString()) {}
    ~GetCachedString() {
      if (m_context != nullptr) {
        m_context->releaseCachedString(*m_string);
      }
    }
    GetCachedString(const GetCachedString &) = delete;
    GetCachedString &operator=(const GetCachedString &) = delete;

    KestroDOMString &get() const { return *m_string; }

    /// Gives up the string without returning it; the caller returns it later.
    KestroDOMString &release() {
      m_context = nullptr;
      return *m_string;
    }

  private:
    XPathConstructionContext *m_context;
    KestroDOMString *m_string;
  };

private:
  MemoryManager &m_memoryManager;
};

} // namespace kestro
