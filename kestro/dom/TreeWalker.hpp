// A depth-first walk over the node model that subclasses react to.
#pragma once

namespace kestro {

class KestroNode;

/// Pre-order walk in first-child / next-sibling order, without recursion: the depth of a
/// document costs no stack. Subclasses react in startNode and endNode; returning true from
/// either asks the walk to stop.
class TreeWalker {
public:
  TreeWalker() = default;
  virtual ~TreeWalker() = default;

  /// startNode(pos), the walk over pos's descendants, then endNode(pos).
  virtual void traverseSubtree(KestroNode *pos);
  virtual void traverseSubtree(const KestroNode *pos);

  /// From pos to the end of the document. Returns the node at which the walk stopped, or
  /// null when it ran to the end.
  const KestroNode *traverse(const KestroNode *pos);
  KestroNode *traverse(KestroNode *pos);
  /// The same walk, ending when it climbs back to parent (whose endNode is not called).
  const KestroNode *traverse(const KestroNode *pos, const KestroNode *parent);
  KestroNode *traverse(KestroNode *pos, KestroNode *parent);

protected:
  virtual bool startNode(KestroNode *node) = 0;
  virtual bool startNode(const KestroNode *node) = 0;
  virtual bool endNode(KestroNode *node) = 0;
  virtual bool endNode(const KestroNode *node) = 0;

private:
  template <class Node> Node *walk(Node *pos, const KestroNode *parent);

  TreeWalker(const TreeWalker &) = delete;
  TreeWalker &operator=(const TreeWalker &) = delete;
};

} // namespace kestro
