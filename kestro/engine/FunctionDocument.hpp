// The XSLT document() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// document(object, node-set?): the documents (or, with a fragment identifier, the
/// elements with that ID) that URI references name, as one node-set.
///
/// A reference is resolved (RFC 3986) against the base URI that XSLT 1.0 gives it: a
/// string argument against the stylesheet module of the call, each node of a node-set
/// argument against its own document, and everything against the document of the
/// first node of the second argument when there is one. document('') is the stylesheet
/// module itself, read again as a source tree. Each absolute URL is loaded at most once
/// per transform (the execution context keeps what was loaded), so the same reference
/// always gives the same nodes. Only local files are opened unless the host's entity
/// resolver supplies the resource; a document that cannot be loaded, or a fragment
/// that is not found, is a warning and contributes nothing.
///
/// The result is in document order, documents taken in the order they were first
/// loaded.
class FunctionDocument : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
