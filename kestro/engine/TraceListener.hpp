// Receives notice of what a running transform does.
#pragma once

namespace kestro {

class ElemTemplateElement;
class KestroNode;

/// A host's observer of a transform: told when an instruction starts running and
/// which node it runs for. Listeners are borrowed by the engine, never owned.
class TraceListener {
public:
  virtual ~TraceListener();

  /// An instruction element is about to run with `node` as the current node.
  virtual void trace(const ElemTemplateElement &element, const KestroNode *node) = 0;

protected:
  TraceListener() = default;
  TraceListener(const TraceListener &) = default;
  TraceListener &operator=(const TraceListener &) = default;
};

} // namespace kestro
