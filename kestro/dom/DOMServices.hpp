// The XPath view of the node model: string values, names, namespaces, document order.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

class ExecutionContext;
class KestroAttr;
class KestroComment;
class KestroDocument;
class KestroDocumentFragment;
class KestroElement;
class KestroNode;
class KestroProcessingInstruction;
class KestroText;
class PrefixResolver;

/// Static services over KestroNode that give nodes their XPath meaning. Namespace
/// declarations, which the node model shows as attributes, get their XPath names and
/// namespaces here. Every operation is reentrant; the constant strings are made by
/// initialize() and released by terminate() (library start and stop).
///
/// String values are computed by an iterative walk, so documents of any depth are safe.
class DOMServices {
public:
  using MemberFunctionPtr = FormatterListener::MemberFunctionPtr;
  using size_type = KestroDOMString::size_type;

  static void initialize(MemoryManager &manager);
  static void terminate();

  static const KestroDOMString &s_XMLString;                   ///< "xml"
  static const KestroDOMString &s_XMLStringWithSeparator;      ///< "xml:"
  static const KestroDOMString &s_XMLNamespacePrefix;          ///< "xmlns:xml"
  static const KestroDOMString &s_XMLNamespaceURI;             ///< the namespace of prefix xml
  static const KestroDOMString &s_XMLNamespace;                ///< "xmlns"
  static const KestroDOMString &s_XMLNamespaceWithSeparator;   ///< "xmlns:"
  static const KestroDOMString &s_XMLNamespaceSeparatorString; ///< ":"
  static const KestroDOMString &s_XMLNamespacePrefixURI;       ///< the namespace of xmlns
  static const KestroDOMString &s_emptyString;

  static size_type s_XMLStringLength;
  static size_type s_XMLStringWithSeparatorLength;
  static size_type s_XMLNamespacePrefixLength;
  static size_type s_XMLNamespaceURILength;
  static size_type s_XMLNamespaceLength;
  static size_type s_XMLNamespaceWithSeparatorLength;
  static size_type s_XMLNamespaceSeparatorStringLength;
  static size_type s_XMLNamespacePrefixURILength;

  // --- string values: appended to data ----------------------------------------------------
  static void getNodeData(const KestroNode &node, KestroDOMString &data);
  static void getNodeData(const KestroAttr &node, KestroDOMString &data);
  static void getNodeData(const KestroComment &node, KestroDOMString &data);
  static void getNodeData(const KestroDocument &node, KestroDOMString &data);
  static void getNodeData(const KestroDocumentFragment &node, KestroDOMString &data);
  static void getNodeData(const KestroElement &node, KestroDOMString &data);
  static void getNodeData(const KestroProcessingInstruction &node, KestroDOMString &data);
  static void getNodeData(const KestroText &node, KestroDOMString &data);

  /// As above, leaving out text the context strips (when it has stripping rules at all).
  static void getNodeData(const KestroNode &node, ExecutionContext &context, KestroDOMString &data);
  static void getNodeData(const KestroDocument &node, ExecutionContext &context,
                          KestroDOMString &data);
  static void getNodeData(const KestroDocumentFragment &node, ExecutionContext &context,
                          KestroDOMString &data);
  static void getNodeData(const KestroElement &node, ExecutionContext &context,
                          KestroDOMString &data);
  static void getNodeData(const KestroText &node, ExecutionContext &context, KestroDOMString &data);

  // --- string values: each non-empty piece sent to a listener ------------------------------
  static void getNodeData(const KestroNode &node, FormatterListener &formatterListener,
                          MemberFunctionPtr function);
  static void getNodeData(const KestroNode &node, ExecutionContext &context,
                          FormatterListener &formatterListener, MemberFunctionPtr function);

  // --- names and namespaces ------------------------------------------------------------------
  static const KestroDOMString &getNameOfNode(const KestroAttr &attr);
  static const KestroDOMString &getNameOfNode(const KestroElement &element);
  static const KestroDOMString &getNameOfNode(const KestroNode &node);
  static const KestroDOMString &getLocalNameOfNode(const KestroNode &node);
  static const KestroDOMString &getNamespaceOfNode(const KestroNode &node);
  static bool isNamespaceDeclaration(const KestroAttr &attr);
  /// An attribute's owner element; the parent node of any other node.
  static KestroNode *getParentOfNode(const KestroNode &node);

  /// The URI bound to prefix by the declarations in scope at element, or null.
  static const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix,
                                                      const KestroElement &element);
  /// The namespace of a QName given as terminated characters, through resolver. The
  /// prefix part (empty when there is none) is left in prefix.
  static const KestroDOMString *getNamespaceForPrefix(const KestroDOMChar *theName,
                                                      const PrefixResolver &resolver,
                                                      bool isAttribute, KestroDOMString &prefix);

  // --- document order --------------------------------------------------------------------------
  /// True when node1 comes after node2 in document order. Nodes in different trees, and a
  /// node compared with itself, give false.
  static bool isNodeAfter(const KestroNode &node1, const KestroNode &node2);
  /// True when child1 comes after child2, both being children (or attributes) of parent.
  static bool isNodeAfterSibling(const KestroNode &parent, const KestroNode &child1,
                                 const KestroNode &child2);

  DOMServices() = delete;
};

} // namespace kestro
