// The library's own trace listener: a readable log of a transform.
#pragma once

#include "kestro/engine/TraceListener.hpp"

namespace tovra {
class MemoryManager;
}

namespace kestro {

class ElemTemplateElement;
class NodeRefListBase;
class PrintWriter;
class XPathExecutionContext;

/// Writes one line, or a few, per event it is told to watch: templates, all
/// instruction elements, result events (generation) and selections. The writer is
/// borrowed and must outlive the listener. With an execution context, values and
/// node string values are taken through it.
class TraceListenerDefault : public TraceListener {
public:
  using MemoryManager = tovra::MemoryManager;

  TraceListenerDefault(PrintWriter &printWriter, MemoryManager &manager,
                       bool traceTemplates = false, bool traceElements = false,
                       bool traceGeneration = false, bool traceSelection = false);
  TraceListenerDefault(XPathExecutionContext &executionContext, PrintWriter &printWriter,
                       MemoryManager &manager, bool traceTemplates = false,
                       bool traceElements = false, bool traceGeneration = false,
                       bool traceSelection = false);
  ~TraceListenerDefault() override;

  void trace(const TracerEvent &event) override;
  void selected(const SelectionEvent &event) override;
  void generated(const GenerateEvent &event) override;

  bool getTraceTemplates() const { return m_traceTemplates; }
  void setTraceTemplates(bool value) { m_traceTemplates = value; }
  bool getTraceElement() const { return m_traceElements; }
  void setTraceElements(bool value) { m_traceElements = value; }
  bool getTraceGeneration() const { return m_traceGeneration; }
  void setTraceGeneration(bool value) { m_traceGeneration = value; }
  bool getTraceSelection() const { return m_traceSelection; }
  void setTraceSelection(bool value) { m_traceSelection = value; }

private:
  /// "line L, column C." (lower case) or "Line L, Column C," (upper case).
  void printLocation(const ElemTemplateElement &element, bool capitalised);
  void printNodeList(const NodeRefListBase &list);

  XPathExecutionContext *m_executionContext;
  PrintWriter &m_printWriter;
  bool m_traceTemplates;
  bool m_traceElements;
  bool m_traceGeneration;
  bool m_traceSelection;
  MemoryManager &m_memoryManager;
};

} // namespace kestro
