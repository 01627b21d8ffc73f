// The base of every function that an XPath expression calls by name.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace tovra {
class Locator;
}

namespace kestro {

class KestroNode;
class XPathExecutionContext;

/// A function called from an expression: a core function of the table, an XSLT
/// function, or an extension function. A function object holds no per-call state;
/// the table keeps a clone and shares it between all evaluations. A concrete
/// function overrides the execute forms for the argument counts it accepts; a call
/// with any other count reaches a default form, which reports the function's
/// argument-count message and throws.
class Function {
public:
  using Locator = tovra::Locator;
  using XObjectArgVectorType = KestroVector<XObjectPtr>;

  Function() = default;
  Function(const Function &) = default;
  Function &operator=(const Function &) = delete;
  virtual ~Function();

  virtual XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                             XObjectPtr arg1, XObjectPtr arg2, XObjectPtr arg3,
                             const Locator *locator) const;
  virtual XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                             XObjectPtr arg1, XObjectPtr arg2, const Locator *locator) const;
  virtual XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                             XObjectPtr arg1, const Locator *locator) const;
  virtual XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                             const Locator *locator) const;
  /// Passes 0 to 3 arguments on to the fixed forms; any other count is an error.
  virtual XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                             const XObjectArgVectorType &args, const Locator *locator) const;

  /// A copy in storage from `manager`; null when the storage could not be had.
  virtual Function *clone(MemoryManager &manager) const = 0;

  /// Destroys a function made by clone() and gives its storage back.
  static void destroy(const Function *function, MemoryManager &manager) noexcept;

protected:
  /// The message a call with a wrong number of arguments reports.
  virtual const KestroDOMString &getError(KestroDOMString &result) const = 0;

  /// Reports getError() as an XPath error and throws it.
  [[noreturn]] void generalError(XPathExecutionContext &executionContext, const KestroNode *context,
                                 const Locator *locator) const;

  /// Builds a copy of `Derived` in storage from `manager`.
  template <class Derived> static Function *cloneAs(const Derived &source, MemoryManager &manager) {
    void *storage = manager.allocate(sizeof(Derived));
    if (storage == nullptr) {
      return nullptr;
    }
    try {
      return new (storage) Derived(source);
    } catch (...) {
      manager.deallocate(storage);
      throw;
    }
  }
};

} // namespace kestro
