/*
 * Walks a tree iteratively by following child, sibling and parent links, calling startNode on the
 * way down and endNode on the way up. The public overloads share one template for const and
 * mutable nodes.
 */
#include "kestro/dom/TreeWalker.hpp"

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

template <class Node> Node *TreeWalker::walk(Node *pos, const KestroNode *parent) {
  Node *current = pos;
  bool stop = false;
  while (current != nullptr && !stop) {
    stop = startNode(current);
    if (Node *child = current->getFirstChild()) {
      current = child;
      continue;
    }
    for (;;) {
      const bool stopHere = endNode(current);
      // Once set, stop is kept, so a later endNode returning false cannot cancel it.
      if (!stop)
        stop = stopHere;
      if (Node *sibling = current->getNextSibling()) {
        current = sibling;
        break;
      }
      current = current->getParentNode();
      if (current == nullptr)
        break;
      // For a parent P with children A and B, the walk starts and ends A, then B, climbs to P and
      // returns it without calling endNode(P).
      if (current == parent)
        return current;
    }
  }
  return current;
}

const KestroNode *TreeWalker::traverse(const KestroNode *pos) { return walk(pos, nullptr); }

KestroNode *TreeWalker::traverse(KestroNode *pos) { return walk(pos, nullptr); }

const KestroNode *TreeWalker::traverse(const KestroNode *pos, const KestroNode *parent) {
  return walk(pos, parent);
}

KestroNode *TreeWalker::traverse(KestroNode *pos, KestroNode *parent) { return walk(pos, parent); }

void TreeWalker::traverseSubtree(const KestroNode *pos) {
  if (pos == nullptr)
    return;
  startNode(pos);
  if (const KestroNode *child = pos->getFirstChild())
    traverse(child, pos);
  // The bounded walk leaves out pos itself, so its endNode is called here.
  endNode(pos);
}

void TreeWalker::traverseSubtree(KestroNode *pos) {
  if (pos == nullptr)
    return;
  startNode(pos);
  if (KestroNode *child = pos->getFirstChild())
    traverse(child, pos);
  endNode(pos);
}

} // namespace kestro
