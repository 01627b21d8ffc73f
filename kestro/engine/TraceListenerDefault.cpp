/*
 * Writes a readable text log of a running transform to a borrowed PrintWriter. Separate entry
 * points take instruction, selection and result events, and each tests the trace flags before it
 * writes, so a kind that is switched off produces no output. Instruction and selection entries
 * start with the stylesheet position from printLocation, and selections that hold nodes continue
 * in printNodeList. Flags are read afresh for each event, so a change made through a setter
 * applies from the next event on.
 */
#include "kestro/engine/TraceListenerDefault.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/engine/GenerateEvent.hpp"
#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/serializer/PrintWriter.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/stylesheet/ElemTextLiteral.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

// With no execution context stored, selected() converts values through the str() overload that
// takes none.
TraceListenerDefault::TraceListenerDefault(PrintWriter &printWriter, MemoryManager &manager,
                                           bool traceTemplates, bool traceElements,
                                           bool traceGeneration, bool traceSelection)
    : m_executionContext(nullptr), m_printWriter(printWriter), m_traceTemplates(traceTemplates),
      m_traceElements(traceElements), m_traceGeneration(traceGeneration),
      m_traceSelection(traceSelection), m_memoryManager(manager) {}

// Only the context's address is kept, so the context must stay alive for as long as selected
// values are traced through it.
TraceListenerDefault::TraceListenerDefault(XPathExecutionContext &executionContext,
                                           PrintWriter &printWriter, MemoryManager &manager,
                                           bool traceTemplates, bool traceElements,
                                           bool traceGeneration, bool traceSelection)
    : m_executionContext(&executionContext), m_printWriter(printWriter),
      m_traceTemplates(traceTemplates), m_traceElements(traceElements),
      m_traceGeneration(traceGeneration), m_traceSelection(traceSelection),
      m_memoryManager(manager) {}

TraceListenerDefault::~TraceListenerDefault() = default;

void TraceListenerDefault::printLocation(const ElemTemplateElement &element, bool capitalised) {
  const tovra::Locator *const locator = element.getLocator();
  const long long line = locator == nullptr ? -1 : static_cast<long long>(locator->getLineNumber());
  const long long column =
      locator == nullptr ? -1 : static_cast<long long>(locator->getColumnNumber());
  m_printWriter.print(capitalised ? "Line " : "line ");
  m_printWriter.print(line);
  m_printWriter.print(capitalised ? ", Column " : ", column ");
  m_printWriter.print(column);
  m_printWriter.print(capitalised ? "," : ".");
}

void TraceListenerDefault::trace(const TracerEvent &event) {
  const ElemTemplateElement &element = event.m_styleNode;
  switch (element.getXSLToken()) {
  case StylesheetConstructionContext::ELEMNAME_TEMPLATE: {
    // A template is also an element, so either flag lets it through; the other cases depend on the
    // element flag alone.
    if (!m_traceTemplates && !m_traceElements) {
      return;
    }
    // The cast rests on the token just matched: an element reporting ELEMNAME_TEMPLATE must be an
    // ElemTemplate.
    const ElemTemplate &tmpl = static_cast<const ElemTemplate &>(element);
    printLocation(element, false);
    m_printWriter.print(": ");
    m_printWriter.print(element.getElementName());
    if (tmpl.getMatchPattern() != nullptr) {
      m_printWriter.print("  match='");
      m_printWriter.print(tmpl.getMatchPatternText());
      m_printWriter.print("'  ");
    }
    const KestroQName &name = tmpl.getNameQName();
    // A template may have a pattern, a name or both, and each part is written only when present. A
    // namespaced name shows its URI rather than a prefix: local part row in urn:a comes out as
    // name="urn:a:row".
    if (!name.isEmpty()) {
      m_printWriter.print(" name=\"");
      if (!name.getNamespace().empty()) {
        m_printWriter.print(name.getNamespace());
        m_printWriter.print(":");
      }
      m_printWriter.print(name.getLocalPart());
      m_printWriter.print("\" ");
    }
    m_printWriter.println();
    break;
  }
  case StylesheetConstructionContext::ELEMNAME_TEXT_LITERAL_RESULT: {
    if (!m_traceElements) {
      return;
    }
    printLocation(element, true);
    const KestroDOMString &uri = element.getURI();
    if (!uri.empty()) {
      m_printWriter.print(" (");
      m_printWriter.print(uri);
      m_printWriter.print(")");
    }
    m_printWriter.print(": ");
    m_printWriter.print(element.getElementName());
    m_printWriter.print("    ");
    m_printWriter.println(static_cast<const ElemTextLiteral &>(element).getText());
    break;
  }
  default:
    if (!m_traceElements) {
      return;
    }
    printLocation(element, false);
    m_printWriter.print(": ");
    m_printWriter.println(element.getElementName());
    break;
  }
}

void TraceListenerDefault::printNodeList(const NodeRefListBase &list) {
  // Ends the line that selected() left open after its colon, so that the nodes start on a line of
  // their own.
  m_printWriter.println();
  const NodeRefListBase::size_type length = list.getLength();
  if (length == 0) {
    m_printWriter.println("Empty node list");
    return;
  }
  // One buffer serves the whole list and is emptied before each node, so no text carries over from
  // the node before.
  KestroDOMString value(m_memoryManager);
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    const KestroNode *const node = list.item(i);
    // Null entries get no line, so the log can show fewer lines than the list's length.
    if (node == nullptr) {
      continue;
    }
    value.clear();
    DOMServices::getNodeData(*node, value);
    m_printWriter.print("     ");
    m_printWriter.println(value);
  }
}

void TraceListenerDefault::selected(const SelectionEvent &event) {
  if (!m_traceSelection) {
    return;
  }
  const ElemTemplateElement &element = event.m_styleNode;
  printLocation(element, true);
  m_printWriter.print(element.getElementName());
  m_printWriter.print(", ");
  m_printWriter.print(event.m_attributeName);
  m_printWriter.print("=\"");
  m_printWriter.print(event.m_xpathExpression);
  m_printWriter.print("\": ");
  // The event type tells which member holds the result, and only that one is read. An eNodeSet
  // event must carry a node list and an eValue event a selection, since both are dereferenced
  // without a test.
  switch (event.m_type) {
  case SelectionEvent::eBoolean:
    m_printWriter.println(event.m_boolean ? "true" : "false");
    break;
  case SelectionEvent::eNodeSet:
    printNodeList(*event.m_nodeList);
    break;
  case SelectionEvent::eValue: {
    const XObject &value = *event.m_selection;
    // A node-set is listed node by node, because its XPath string value would be that of its first
    // node alone: three selected nodes give three entries, not one.
    if (value.getType() == XObject::eTypeNodeSet) {
      printNodeList(value.nodeset());
    } else if (m_executionContext != nullptr) {
      m_printWriter.println(value.str(*m_executionContext));
    } else {
      m_printWriter.println(value.str());
    }
    break;
  }
  case SelectionEvent::eNone:
    break;
  }
}

void TraceListenerDefault::generated(const GenerateEvent &event) {
  if (!m_traceGeneration) {
    return;
  }
  // The type also decides which payload is read: the name for elements, the characters for text
  // and CDATA, the data for comments, and both name and data for processing instructions. A type
  // without a case here writes nothing.
  switch (event.m_eventType) {
  case GenerateEvent::EVENTTYPE_STARTDOCUMENT:
    m_printWriter.println("STARTDOCUMENT");
    break;
  case GenerateEvent::EVENTTYPE_ENDDOCUMENT:
    m_printWriter.println();
    m_printWriter.println("ENDDOCUMENT");
    break;
  case GenerateEvent::EVENTTYPE_STARTELEMENT:
    m_printWriter.print("STARTELEMENT: ");
    m_printWriter.println(event.m_name);
    break;
  case GenerateEvent::EVENTTYPE_ENDELEMENT:
    m_printWriter.print("ENDELEMENT: ");
    m_printWriter.println(event.m_name);
    break;
  case GenerateEvent::EVENTTYPE_CHARACTERS:
    m_printWriter.print("CHARACTERS: ");
    m_printWriter.println(event.m_characters);
    break;
  case GenerateEvent::EVENTTYPE_IGNORABLEWHITESPACE:
    // The label alone marks the event; the whitespace itself is not logged.
    m_printWriter.println("IGNORABLEWHITESPACE");
    break;
  case GenerateEvent::EVENTTYPE_PI:
    m_printWriter.print("PI: ");
    m_printWriter.print(event.m_name);
    m_printWriter.print(", ");
    m_printWriter.println(event.m_data);
    break;
  case GenerateEvent::EVENTTYPE_COMMENT:
    m_printWriter.print("COMMENT: ");
    m_printWriter.println(event.m_data);
    break;
  case GenerateEvent::EVENTTYPE_ENTITYREF:
    m_printWriter.println("ENTITYREF: ");
    m_printWriter.println(event.m_data);
    break;
  case GenerateEvent::EVENTTYPE_CDATA:
    m_printWriter.print("CDATA: ");
    m_printWriter.println(event.m_characters);
    break;
  }
}

} // namespace kestro
