/*
 * Walks a DOM depth first using only the nodes' own child, sibling and parent links, so it needs
 * neither recursion nor a stack. For a root r with children a and b, where a holds x,
 * traverseSubtree gives: start r, start a, start x, end x, end a, start b, end b, end r.
 */
#include "kestro/parser/TovraDOMWalker.hpp"

#include "tovra/dom/DOMNode.hpp"

namespace kestro {

TovraDOMWalker::~TovraDOMWalker() = default;

bool TovraDOMWalker::visitChildren(const tovra::DOMNode &) const { return true; }

const tovra::DOMNode *TovraDOMWalker::firstChildToVisit(const tovra::DOMNode &node) const {
  return visitChildren(node) ? node.getFirstChild() : nullptr;
}

const tovra::DOMNode *TovraDOMWalker::traverse(const tovra::DOMNode *pos) {
  // With no bounding parent, the walk climbs to the top of the tree, so endNode is also called for
  // ancestors of pos that had no startNode.
  return traverse(pos, nullptr);
}

const tovra::DOMNode *TovraDOMWalker::traverse(const tovra::DOMNode *pos,
                                               const tovra::DOMNode *parent) {
  const tovra::DOMNode *current = pos;
  bool stop = false;
  while (current != nullptr && !stop) {
    // A stop request is tested only at the top of the loop, so the current step is finished first.
    stop = startNode(current);
    if (const tovra::DOMNode *child = firstChildToVisit(*current)) {
      current = child;
      continue;
    }
    // Climbs from a finished node, ending each ancestor, until one has a next sibling.
    for (;;) {
      const bool endStop = endNode(current);
      stop = stop || endStop;
      if (const tovra::DOMNode *next = current->getNextSibling()) {
        current = next;
        break;
      }
      current = current->getParentNode();
      if (current == nullptr) {
        break;
      }
      // Tested before endNode can run on parent, so traverseSubtree can end pos itself exactly
      // once.
      if (current == parent) {
        return parent;
      }
    }
  }
  return current;
}

void TovraDOMWalker::traverseSubtree(const tovra::DOMNode *pos) {
  if (pos == nullptr) {
    return;
  }
  startNode(pos);
  if (const tovra::DOMNode *child = firstChildToVisit(*pos)) {
    traverse(child, pos);
  }
  endNode(pos);
}

} // namespace kestro
