// Receives notice of what a running transform does.
#pragma once

namespace kestro {

class GenerateEvent;
class SelectionEvent;
class TracerEvent;

/// A host's observer of a transform: told when an instruction starts running
/// (trace), when an instruction has evaluated one of its expressions (selected), and
/// of every event the engine sends to the result (generated). Listeners are borrowed
/// by the engine, never owned; events live only for the call, so a listener that
/// wants to keep anything copies it.
class TraceListener {
public:
  virtual ~TraceListener();

  /// An instruction element is about to run; the event's context gives the current node.
  virtual void trace(const TracerEvent &event) = 0;
  /// An instruction has evaluated its select or test expression.
  virtual void selected(const SelectionEvent &event) = 0;
  /// The engine has sent one event to the result.
  virtual void generated(const GenerateEvent &event) = 0;

protected:
  TraceListener() = default;
  TraceListener(const TraceListener &) = default;
  TraceListener &operator=(const TraceListener &) = default;
};

} // namespace kestro
