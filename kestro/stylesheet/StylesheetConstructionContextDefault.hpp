// The construction context of stylesheet compilation.
#pragma once

#include "kestro/foundation/KestroDOMStringCache.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovra {
class AttributeList;
}

namespace kestro {

class ElemTemplate;
class Function;
class Stylesheet;
class XPathFactory;
class XPathProcessorImpl;
class XSLTEngineImpl;

/// The one StylesheetConstructionContext. It owns every root made through it, with
/// all their modules, elements, attribute value templates and pooled strings; the
/// compiled expressions come from the XPath factory given to it, which this context
/// resets when it is reset or destroyed: the factory must outlive the context.
/// Problems and parsing are the processor's.
class StylesheetConstructionContextDefault : public StylesheetConstructionContext {
public:
  enum {
    eDefaultKestroDOMCharVectorBlockSize = 1024,
    eDefaultAVTBlockSize = 128,
    eDefaultAVTPartSimpleBlockSize = 128,
    eDefaultAVTPartXPathBlockSize = 128,
    eDefaultKestroQNameByValueBlockSize = 32,
    eDefaultPointerVectorBlockSize = 512
  };

  /// The six block sizes are accepted for the callers' sake; storage here grows by
  /// the standard containers' own rules.
  StylesheetConstructionContextDefault(
      MemoryManager &manager, XSLTEngineImpl &processor, XPathFactory &xpathFactory,
      std::size_t charVectorBlockSize = eDefaultKestroDOMCharVectorBlockSize,
      std::size_t avtBlockSize = eDefaultAVTBlockSize,
      std::size_t avtPartSimpleBlockSize = eDefaultAVTPartSimpleBlockSize,
      std::size_t avtPartXPathBlockSize = eDefaultAVTPartXPathBlockSize,
      std::size_t qnameBlockSize = eDefaultKestroQNameByValueBlockSize,
      std::size_t pointerVectorBlockSize = eDefaultPointerVectorBlockSize);
  ~StylesheetConstructionContextDefault() override;

  // ProblemListenerBase
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;

  // XPathConstructionContext
  void reset() override;
  const KestroDOMString &getPooledString(const KestroDOMString &text) override;
  const KestroDOMString &
  getPooledString(const KestroDOMChar *text,
                  KestroDOMString::size_type length = KestroDOMString::npos) override;
  KestroDOMString &getCachedString() override;
  bool releaseCachedString(KestroDOMString &text) override;

  // StylesheetConstructionContext
  StylesheetRoot *create(const XSLTInputSource &source) override;
  StylesheetRoot *create(const KestroDOMString &baseIdentifier) override;
  Stylesheet *create(StylesheetRoot &root, const KestroDOMString &baseIdentifier) override;
  void destroy(StylesheetRoot *root) override;
  KestroDOMString &getURLStringFromString(const KestroDOMString &url, const KestroDOMString &base,
                                          KestroDOMString &result) override;
  const KestroDOMString &getDocumentURL(const Stylesheet &stylesheet,
                                        const Locator *locator) override;
  const KestroDOMString &getXSLTNamespaceURI() const override;
  const KestroDOMString &getKestroXSLTNamespaceURI() const override;
  int getElementToken(const KestroDOMString &localName) const override;
  const XPath *createXPath(const Locator *locator, const KestroDOMString &text,
                           const PrefixResolver &resolver, bool allowVariableReferences = true,
                           bool allowKeyFunction = true) override;
  const XPath *createMatchPattern(const Locator *locator, const KestroDOMString &text,
                                  const PrefixResolver &resolver,
                                  bool allowVariableReferences = true,
                                  bool allowKeyFunction = true) override;
  const AVT *createAVT(const Locator *locator, const KestroDOMString &name,
                       const KestroDOMString &value, const PrefixResolver &resolver) override;
  NamespacesHandler *createNamespacesHandler(const NamespacesHandler *parent) override;
  ElemTemplateElement *adoptElement(std::unique_ptr<ElemTemplateElement> element) override;
  void releaseConstructionCaches() override;
  void parseXML(const KestroDOMString &url, tovra::DocumentHandler &handler) override;
  const Locator *getLocatorFromStack() const override;
  void pushLocatorOnStack(const Locator *locator) override;
  void popLocatorStack() override;

  /// The token of an XSLT element's local name; -2 when it names none.
  static int getElementNameToken(const KestroDOMString &localName);

  XSLTEngineImpl &getProcessor() const { return m_processor; }

  /// The elements of extension namespaces the library implements (exsl:document,
  /// func:function, func:result), made by a layer above this one. One set serves the
  /// whole process; it is installed at start-up, like the global extension functions,
  /// and a process without it treats every extension element as unsupported.
  class ExtensionElements {
  public:
    virtual ~ExtensionElements();
    /// An instruction in the extension namespace `uri`, or null when it is not one
    /// the library implements (the reader then makes an unsupported-extension call).
    virtual std::unique_ptr<ElemTemplateElement>
    createInstruction(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                      const KestroDOMString &uri, const KestroDOMString &localName,
                      const KestroDOMString &name, const tovra::AttributeList &attributes,
                      const Locator *locator) const = 0;
    /// A top-level element whose content is a template body and which is filed with
    /// the module's templates (so that it is finished with them), or null.
    virtual std::unique_ptr<ElemTemplate>
    createTopLevel(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const KestroDOMString &uri, const KestroDOMString &localName,
                   const tovra::AttributeList &attributes, const Locator *locator) const = 0;
    /// Whether element-available() is true for the instruction.
    virtual bool isInstructionAvailable(const KestroDOMString &uri,
                                        const KestroDOMString &localName) const = 0;
    /// A function the compiled stylesheet `root` defines, or null.
    virtual const Function *findStylesheetFunction(const StylesheetRoot &root,
                                                   const KestroDOMString &uri,
                                                   const KestroDOMString &localName) const = 0;
  };
  /// Not synchronised: install while no stylesheet is compiled or run; null removes.
  static void setExtensionElements(const ExtensionElements *elements) {
    s_extensionElements = elements;
  }
  static const ExtensionElements *getExtensionElements() { return s_extensionElements; }

private:
  static const ExtensionElements *s_extensionElements;

  const XPath *compile(const Locator *locator, const KestroDOMString &text,
                       const PrefixResolver &resolver, bool allowVariableReferences,
                       bool allowKeyFunction, bool isPattern);

  XSLTEngineImpl &m_processor;
  XPathFactory &m_xpathFactory;
  std::unique_ptr<XPathProcessorImpl> m_xpathProcessor;
  std::vector<std::unique_ptr<StylesheetRoot>> m_roots;
  std::vector<std::unique_ptr<Stylesheet>> m_modules;
  // Deques, not vectors: a large stylesheet makes tens of thousands of these, and a
  // deque never holds spare room for as many again.
  std::deque<std::unique_ptr<ElemTemplateElement>> m_elements;
  std::deque<std::unique_ptr<AVT>> m_avts;
  std::vector<std::unique_ptr<NamespacesHandler>> m_namespaces;
  // Compiled expressions and patterns whose text has no prefix, by pooled text and
  // flags.
  std::unordered_map<std::uintptr_t, const XPath *> m_compiled;
  // A text with prefixes compiles to the same expression wherever the prefixes its
  // compiler looked up stand for the same namespaces: each entry keeps those
  // lookups (pooled prefix, pooled URI or null when it was not declared).
  struct PrefixedCompile {
    const XPath *path;
    std::vector<std::pair<const KestroDOMString *, const KestroDOMString *>> lookups;
  };
  std::unordered_map<std::uintptr_t, std::vector<PrefixedCompile>> m_compiledWithPrefixes;
  KestroDOMStringPool m_stringPool;
  // The last system ID getDocumentURL resolved and its answer (pooled): a module's
  // elements all come from one document.
  KestroDOMString m_lastSystemId;
  const KestroDOMString *m_lastDocumentURL = nullptr;
  KestroDOMStringCache m_stringCache;
};

} // namespace kestro
