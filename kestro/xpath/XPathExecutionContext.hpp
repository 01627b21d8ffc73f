// Everything an XPath evaluation asks of its surroundings.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroLocator.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/ProblemListenerBase.hpp"
#include "kestro/xpath/ExecutionContext.hpp"

namespace tovra {
class ErrorHandler;
}

namespace kestro {

class KestroDocument;
class KestroNode;
class KestroQName;
class MutableNodeRefList;
class NodeRefListBase;
class PrefixResolver;
class XObjectFactory;
class XObjectPtr;

/// The evaluator's only window on the world: the current node and context node list,
/// prefix bindings, variables, keys, extension functions, other documents, scratch
/// strings and node lists, and problem reporting. The stand-alone and the XSLT
/// execution contexts implement it. A context serves one evaluation at a time; every
/// push made during an evaluation is undone before it ends.
class XPathExecutionContext : public ExecutionContext {
public:
  using eSource = ProblemListenerBase::eSource;
  using eClassification = ProblemListenerBase::eClassification;
  using size_type = KestroDOMString::size_type;
  using XObjectArgVectorType = KestroVector<XObjectPtr>;
  using ErrorHandler = tovra::ErrorHandler;

  explicit XPathExecutionContext(MemoryManager &manager, XObjectFactory *factory = nullptr)
      : ExecutionContext(manager), m_xobjectFactory(factory) {}
  ~XPathExecutionContext() override;

  // Slots 1 and 2: problem reporting, as a ProblemListenerBase does it. A problem of
  // classification error does not return.
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override = 0;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override = 0;

  virtual void reset() = 0;

  virtual KestroNode *getCurrentNode() const = 0;
  virtual void pushCurrentNode(KestroNode *node) = 0;
  virtual void popCurrentNode() = 0;

  /// True when `node1` comes after `node2` in document order.
  virtual bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const = 0;

  virtual void pushContextNodeList(const NodeRefListBase &list) = 0;
  virtual void popContextNodeList() = 0;
  virtual const NodeRefListBase &getContextNodeList() const = 0;
  virtual size_type getContextNodeListLength() const = 0;
  /// The 1-based position of `node` in the context node list; 0 when absent.
  virtual size_type getContextNodeListPosition(const KestroNode &node) const = 0;

  virtual bool elementAvailable(const KestroDOMString &qname, const Locator *locator) const = 0;
  virtual bool elementAvailable(const KestroQName &name) const = 0;
  virtual bool functionAvailable(const KestroDOMString &qname, const Locator *locator) const = 0;
  virtual bool functionAvailable(const KestroQName &name) const = 0;

  virtual XObjectPtr extFunction(const KestroDOMString &theNamespace,
                                 const KestroDOMString &functionName, KestroNode *context,
                                 const XObjectArgVectorType &args, const Locator *locator) = 0;

  virtual KestroDocument *parseXML(MemoryManager &manager, const KestroDOMString &urlString,
                                   const KestroDOMString &base,
                                   ErrorHandler *errorHandler = nullptr) const = 0;

  virtual MutableNodeRefList *borrowMutableNodeRefList() = 0;
  virtual bool returnMutableNodeRefList(MutableNodeRefList *list) = 0;

  virtual KestroDOMString &getCachedString() = 0;
  virtual bool releaseCachedString(KestroDOMString &text) = 0;

  virtual MutableNodeRefList *createMutableNodeRefList(MemoryManager &manager) const = 0;

  virtual void getNodeSetByKey(KestroNode *context, const KestroQName &qname,
                               const KestroDOMString &ref, const Locator *locator,
                               MutableNodeRefList &nodeList) = 0;
  virtual void getNodeSetByKey(KestroNode *context, const KestroDOMString &name,
                               const KestroDOMString &ref, const Locator *locator,
                               MutableNodeRefList &nodeList) = 0;

  virtual XObjectPtr getVariable(const KestroQName &name, const Locator *locator = nullptr) = 0;

  virtual const PrefixResolver *getPrefixResolver() const = 0;
  virtual void setPrefixResolver(const PrefixResolver *resolver) = 0;
  virtual const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const = 0;

  virtual const KestroDOMString &findURIFromDoc(const KestroDocument *document) const = 0;
  virtual const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                                      const KestroDocument &document) const = 0;
  virtual KestroDocument *getSourceDocument(const KestroDOMString &uri) const = 0;
  virtual void setSourceDocument(const KestroDOMString &uri, KestroDocument *document) = 0;

  virtual void formatNumber(double number, const KestroDOMString &pattern,
                            const KestroDOMString &decimalFormatName, KestroDOMString &result,
                            const KestroNode *context = nullptr,
                            const Locator *locator = nullptr) = 0;
  virtual void formatNumber(double number, const KestroDOMString &pattern, KestroDOMString &result,
                            const KestroNode *context = nullptr,
                            const Locator *locator = nullptr) = 0;

  XObjectFactory *getXObjectFactory() const { return m_xobjectFactory; }

  /// The longest string a function may build, in UTF-16 code units (0: no limit). A
  /// stylesheet that doubles a string on each call asks for gigabytes in a few dozen
  /// calls; the limit lets a host end that with an error instead of running out of
  /// memory.
  size_type getMaxStringLength() const { return m_maxStringLength; }
  void setMaxStringLength(size_type length) { m_maxStringLength = length; }
  /// Raises an error when a string of `length` code units is past the limit.
  void checkStringLength(size_type length) {
    if (m_maxStringLength != 0 && length > m_maxStringLength) {
      stringTooLong(length);
    }
  }

  /// Borrows a scratch string for the lifetime of the guard.
  class GetCachedString {
  public:
    explicit GetCachedString(XPathExecutionContext &context)
        : m_context(&context), m_string(&context.getCachedString()) {}
    ~GetCachedString() {
      if (m_context != nullptr) {
        m_context->releaseCachedString(*m_string);
      }
    }
    GetCachedString(const GetCachedString &) = delete;
    GetCachedString &operator=(const GetCachedString &) = delete;

    KestroDOMString &get() const { return *m_string; }
    XPathExecutionContext *getExecutionContext() const { return m_context; }

    /// Hands the string over; whoever takes it returns it to the context.
    KestroDOMString &release() {
      m_context = nullptr;
      return *m_string;
    }

  private:
    XPathExecutionContext *m_context;
    KestroDOMString *m_string;
  };

  /// Borrows a node list for the lifetime of the guard.
  class GetCachedNodeList {
  public:
    explicit GetCachedNodeList(XPathExecutionContext &context)
        : m_context(&context), m_list(context.borrowMutableNodeRefList()) {}
    ~GetCachedNodeList() {
      if (m_context != nullptr && m_list != nullptr) {
        m_context->returnMutableNodeRefList(m_list);
      }
    }
    GetCachedNodeList(const GetCachedNodeList &) = delete;
    GetCachedNodeList &operator=(const GetCachedNodeList &) = delete;

    MutableNodeRefList &get() const { return *m_list; }
    XPathExecutionContext *getExecutionContext() const { return m_context; }

    /// Hands the list over; whoever takes it returns it to the context.
    MutableNodeRefList *release() {
      m_context = nullptr;
      return m_list;
    }

  private:
    XPathExecutionContext *m_context;
    MutableNodeRefList *m_list;
  };

protected:
  void setXObjectFactory(XObjectFactory *factory) { m_xobjectFactory = factory; }

private:
  [[noreturn]] void stringTooLong(size_type length);

  XObjectFactory *m_xobjectFactory;
  size_type m_maxStringLength = 0;
};

} // namespace kestro
