// Replays a node tree as result events.
#pragma once

#include "kestro/dom/TreeWalker.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"

namespace kestro {

class FormatterListener;

/// Walks a subtree and sends each node to a listener as the events that would have built
/// it: document start and end, element start (with its attributes as a SAX1 list) and end,
/// text, CDATA, entity references, processing instructions and comments. Other kinds of
/// node produce nothing. A raw-text marker that the library's own tree builder made is
/// passed as the marker (FormatterListener::isRawTextMarker answers true for it); a
/// processing instruction that only looks like one stays an ordinary one. The listener is
/// borrowed.
class FormatterTreeWalker : public TreeWalker {
public:
  FormatterTreeWalker(FormatterListener &listener, MemoryManager &manager);
  ~FormatterTreeWalker() override;

  FormatterListener &getFormatterListener() const noexcept { return m_formatterListener; }
  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

protected:
  bool startNode(KestroNode *node) override;
  bool startNode(const KestroNode *node) override;
  bool endNode(KestroNode *node) override;
  bool endNode(const KestroNode *node) override;

private:
  FormatterListener &m_formatterListener;
  MemoryManager &m_memoryManager;
};

} // namespace kestro
