/*
 * Checks the order in which a tree walk starts and ends nodes, and which node a stopped walk hands
 * back. A logging walker turns the callbacks into one string, compared with the expected sequence
 * for a small fixed tree. traverseSubtree stays inside its root, while traverse goes on to later
 * siblings and ancestors until a callback returns true, the bound is reached or the document ends.
 */
#include "kestro/dom/TreeWalker.hpp"
#include "tests/support/UnindexedTree.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace kestro;
using namespace kestro::testing;

namespace {

/// Logs "+name" on start and "-name" on end; stops when asked at a given node.
class LoggingWalker : public TreeWalker {
public:
  std::u16string log;
  const KestroNode *stopAtStart = nullptr;
  const KestroNode *stopAtEnd = nullptr;

protected:
  // The cast selects the const overload, where the logging is; without it this overload would call
  // itself without end.
  bool startNode(KestroNode *node) override {
    return startNode(static_cast<const KestroNode *>(node));
  }
  bool startNode(const KestroNode *node) override {
    log += u"+" + name(node);
    return node == stopAtStart;
  }
  bool endNode(KestroNode *node) override { return endNode(static_cast<const KestroNode *>(node)); }
  bool endNode(const KestroNode *node) override {
    log += u"-" + name(node);
    return node == stopAtEnd;
  }

private:
  static std::u16string name(const KestroNode *node) {
    const KestroDOMString &n =
        node->getNodeType() == KestroNode::TEXT_NODE ? node->getNodeValue() : node->getNodeName();
    return std::u16string(n.c_str(), n.length());
  }
};

class TreeWalkerTest : public ::testing::Test {
protected:
  // <r><a>x</a><b><c/></b></r>
  void SetUp() override {
    r = tree.element(tree.document, u"r");
    a = tree.element(r, u"a");
    x = tree.text(a, u"x");
    b = tree.element(r, u"b");
    c = tree.element(b, u"c");
  }
  Tree tree;
  TestElement *r, *a, *b, *c;
  TestText *x;
};

TEST_F(TreeWalkerTest, SubtreeInDocumentOrder) {
  LoggingWalker walker;
  walker.traverseSubtree(static_cast<const KestroNode *>(r));
  EXPECT_EQ(walker.log, u"+r+a+x-x-a+b+c-c-b-r");
}

TEST_F(TreeWalkerTest, SubtreeOfALeaf) {
  LoggingWalker walker;
  walker.traverseSubtree(static_cast<KestroNode *>(c));
  EXPECT_EQ(walker.log, u"+c-c");
  LoggingWalker none;
  none.traverseSubtree(static_cast<const KestroNode *>(nullptr));
  EXPECT_EQ(none.log, u"");
}

// The walk hands back the next node, not the one that asked to stop: r's first child a, whose own
// start has not run yet.
TEST_F(TreeWalkerTest, StartReturningTrueStopsBeforeTheChildren) {
  LoggingWalker walker;
  walker.stopAtStart = r;
  const KestroNode *at = walker.traverse(static_cast<const KestroNode *>(r));
  EXPECT_EQ(at, a);
  EXPECT_EQ(walker.log, u"+r");
}

TEST_F(TreeWalkerTest, EndReturningTrueStopsAtTheNextNode) {
  LoggingWalker walker;
  walker.stopAtEnd = a;
  const KestroNode *at = walker.traverse(static_cast<const KestroNode *>(a));
  EXPECT_EQ(at, b);
  EXPECT_EQ(walker.log, u"+a+x-x-a");
}

TEST_F(TreeWalkerTest, UnboundedWalkRunsToTheEndOfTheDocument) {
  LoggingWalker walker;
  const KestroNode *at = walker.traverse(static_cast<const KestroNode *>(x));
  EXPECT_EQ(at, nullptr);
  // From x onwards, climbing ends every ancestor on the way: the document too.
  EXPECT_EQ(walker.log, u"+x-x-a+b+c-c-b-r-#document");
}

// Climbing from b reaches r, which is returned as the bound with no "-r" in the log; without a
// bound, r and the document would be ended too.
TEST_F(TreeWalkerTest, BoundedWalkDoesNotEndItsParent) {
  LoggingWalker walker;
  const KestroNode *at = walker.traverse(static_cast<const KestroNode *>(a), r);
  EXPECT_EQ(at, r);
  EXPECT_EQ(walker.log, u"+a+x-x-a+b+c-c-b");
}

} // namespace
