// What a stylesheet declares about a namespace of extension elements and functions.
#pragma once

#include "kestro/extensions/ExtensionFunctionHandler.hpp"

namespace kestro {

class KestroNode;
class ElemTemplateElement;
class Stylesheet;
class StylesheetExecutionContext;
class KestroQName;

/// The record the stylesheet keeps for a namespace named in
/// `extension-element-prefixes`: the function record plus the element names the
/// stylesheet says the namespace holds, and whether anything was described at all.
/// Extension elements are not run by the library: processElement does nothing, and
/// the engine decides what an unknown extension element becomes (its fallback).
class ExtensionNSHandler : public ExtensionFunctionHandler {
public:
  ExtensionNSHandler(const KestroDOMString &namespaceURI, MemoryManager &manager);
  ExtensionNSHandler(MemoryManager &manager, const KestroDOMString &namespaceURI,
                     const KestroDOMString &elementNames, const KestroDOMString &functionNames,
                     const KestroDOMString &text1, const KestroDOMString &text2,
                     const KestroDOMString &text3);
  ExtensionNSHandler(const ExtensionNSHandler &source);
  ExtensionNSHandler &operator=(const ExtensionNSHandler &other);
  ~ExtensionNSHandler() override;

  /// A record in storage from `manager`; destroy it with destroy().
  static ExtensionNSHandler *create(const KestroDOMString &namespaceURI, MemoryManager &manager);
  /// Destroys a record made by create() and gives its storage back. Null is ignored.
  static void destroy(ExtensionNSHandler *handler) noexcept;

  void setFunctions(const KestroDOMString &names) override;
  void setScript(const KestroDOMString &text1, const KestroDOMString &text2,
                 const KestroDOMString &text3) override;
  /// Adds the names; a non-empty text marks the namespace as described.
  void setElements(const KestroDOMString &names);
  bool isElementAvailable(const KestroDOMString &name) const;
  bool isDescribed() const { return m_described; }

  /// Extension elements are not run here; does nothing.
  void processElement(StylesheetExecutionContext &executionContext,
                      const KestroDOMString &localPart, const ElemTemplateElement *element,
                      Stylesheet &stylesheetTree, const KestroNode *sourceTree,
                      const KestroNode *sourceNode, const KestroQName &mode);

private:
  StringSetType m_elements;
  bool m_described;
};

} // namespace kestro
