// Replays a parser-library DOM as result events.
#pragma once

#include "kestro/parser/TovraDOMWalker.hpp"

namespace kestro {

class FormatterListener;

/// Sends a DOM (sub)tree to a FormatterListener: document, element, text, CDATA section,
/// comment, processing-instruction and entity-reference events; other kinds send nothing.
/// Every processing instruction is an ordinary one, whatever its target. An entity
/// reference is sent as the reference alone: its children are its expansion, and sending
/// both would write the replacement text twice. The listener is borrowed.
class TovraDOMFormatterWalker : public TovraDOMWalker {
public:
  explicit TovraDOMFormatterWalker(FormatterListener &formatterListener) noexcept
      : m_formatterListener(formatterListener) {}
  ~TovraDOMFormatterWalker() override;

protected:
  bool startNode(const tovra::DOMNode *node) override;
  bool endNode(const tovra::DOMNode *node) override;
  bool visitChildren(const tovra::DOMNode &node) const override;

private:
  FormatterListener &m_formatterListener;
};

} // namespace kestro
