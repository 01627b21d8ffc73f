// A depth-first walk over a parser-library DOM that subclasses react to.
#pragma once

namespace tovra {
class DOMNode;
}

namespace kestro {

/// Pre-order walk of a DOM in first-child / next-sibling order, without recursion, so the
/// depth of a document costs no stack. Subclasses react in startNode and endNode; returning
/// true from either asks the walk to stop. The same protocol as TreeWalker, over DOM nodes.
class TovraDOMWalker {
public:
  TovraDOMWalker() = default;
  virtual ~TovraDOMWalker();

  TovraDOMWalker(const TovraDOMWalker &) = delete;
  TovraDOMWalker &operator=(const TovraDOMWalker &) = delete;

  /// From pos to the end of its tree. Returns the node at which the walk stopped, or null
  /// when it ran to the end.
  const tovra::DOMNode *traverse(const tovra::DOMNode *pos);
  /// The same walk, ending when it climbs back to parent (whose endNode is not called);
  /// returns parent then.
  const tovra::DOMNode *traverse(const tovra::DOMNode *pos, const tovra::DOMNode *parent);
  /// startNode(pos), the walk over pos's descendants, then endNode(pos).
  void traverseSubtree(const tovra::DOMNode *pos);

protected:
  virtual bool startNode(const tovra::DOMNode *node) = 0;
  virtual bool endNode(const tovra::DOMNode *node) = 0;
  /// Whether the walk enters the children of node; every node's by default.
  virtual bool visitChildren(const tovra::DOMNode &node) const;

private:
  const tovra::DOMNode *firstChildToVisit(const tovra::DOMNode &node) const;
};

} // namespace kestro
