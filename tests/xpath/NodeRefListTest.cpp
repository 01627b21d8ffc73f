// Node lists: plain editing, document-order insertion, unions and sorting, over
// indexed and unindexed trees and over several documents.
#include "kestro/xpath/NodeRefList.hpp"
#include "kestro/dom/KestroNodeList.hpp"
#include "kestro/xpath/KestroDocumentFragmentNodeRefListBaseProxy.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "tests/support/UnindexedTree.hpp"
#include "tests/support/ValueTestContext.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace kestro {
namespace {

using testing::nodesInOrder;
using testing::ValueTestContext;
using testing::ValueTestDocuments;
using testing::ValueTestStatics;

using Nodes = std::vector<KestroNode *>;

// Copies through item() and getLength(), so it works for any list class. Null entries are kept,
// which lets a test see whether an operation dropped them or left them in place.
Nodes contents(const NodeRefListBase &list) {
  Nodes out;
  for (NodeRefListBase::size_type i = 0; i < list.getLength(); ++i) {
    out.push_back(list.item(i));
  }
  return out;
}

/// A node list of the parser-DOM kind over a vector.
class VectorNodeList : public KestroNodeList {
public:
  explicit VectorNodeList(Nodes nodes) : m_nodes(std::move(nodes)) {}
  // An index past the end gives null instead of reading outside the vector. The vector may also
  // hold nulls of its own, and the tests use that to check that list operations skip them.
  KestroNode *item(size_type i) const override { return i < m_nodes.size() ? m_nodes[i] : nullptr; }
  size_type getLength() const override { return static_cast<size_type>(m_nodes.size()); }

private:
  Nodes m_nodes;
};

// The markup has no white space between tags, so no blank text nodes shift the positions that the
// tests use as indexes.
const char *const kDocA = R"(<r a="1"><x>one</x><y b="2">two<z/>three</y><!--c--><?pi d?><w/></r>)";
const char *const kDocB = R"(<s><t>1</t><u v="w"><t>2</t></u><t>3</t></s>)";

class NodeRefListTest : public ::testing::Test {
protected:
  // Runs once for the whole suite. The statics are created before the documents and deleted after
  // them, so the documents live entirely within the statics' lifetime; keep that order when adding
  // anything here.
  static void SetUpTestSuite() {
    s_statics = new ValueTestStatics();
    s_documents = new ValueTestDocuments();
    s_docA = s_documents->parse(kDocA);
    s_docB = s_documents->parse(kDocB);
  }
  static void TearDownTestSuite() {
    delete s_documents;
    delete s_statics;
    s_documents = nullptr;
    s_statics = nullptr;
  }

  // Each call gives a new, empty list whose order flag is unknown. Several tests depend on that
  // starting state and never set it themselves.
  MutableNodeRefList list() { return MutableNodeRefList(KestroMemMgrs::getDefault()); }

  static ValueTestStatics *s_statics;
  static ValueTestDocuments *s_documents;
  static KestroDocument *s_docA;
  static KestroDocument *s_docB;
  // The test framework builds a new fixture for each test, so comparison counts never carry over
  // from one test to the next.
  ValueTestContext m_context;
};

ValueTestStatics *NodeRefListTest::s_statics = nullptr;
ValueTestDocuments *NodeRefListTest::s_documents = nullptr;
KestroDocument *NodeRefListTest::s_docA = nullptr;
KestroDocument *NodeRefListTest::s_docB = nullptr;

// --- plain lists -----------------------------------------------------------------------------

TEST_F(NodeRefListTest, CopyFromABaseListSkipsNullsAndIndexOfFindsTheFirstOccurrence) {
  const Nodes a = nodesInOrder(s_docA);
  MutableNodeRefList source = list();
  source.addNode(a[1]);
  source.addNode(a[2]);
  source.addNode(a[1]);
  // The null has to be written over an existing entry, because addNode() ignores a null argument.
  // The source is now a[1], null, a[1].
  source.setNode(1, nullptr);

  // The cast selects the constructor that takes any list, which drops nulls but keeps repeats:
  // three entries become two, both a[1].
  NodeRefList copy(static_cast<const NodeRefListBase &>(source), KestroMemMgrs::getDefault());
  EXPECT_EQ(contents(copy), (Nodes{a[1], a[1]}));

  NodeRefList assigned(KestroMemMgrs::getDefault());
  assigned = static_cast<const NodeRefListBase &>(source);
  EXPECT_EQ(contents(assigned), (Nodes{a[1], a[1]}));

  // The plain copy keeps every entry, nulls included.
  NodeRefList exact(static_cast<const NodeRefList &>(source));
  EXPECT_EQ(contents(exact), (Nodes{a[1], nullptr, a[1]}));

  EXPECT_EQ(source.indexOf(a[1]), 0u);
  EXPECT_EQ(source.indexOf(a[3]), NodeRefListBase::npos);
  // The value for "not found" has the same type as an index, so it is fixed at the largest 32-bit
  // number, far beyond any position these lists reach.
  EXPECT_EQ(NodeRefListBase::npos, 0xFFFFFFFFu);
}

TEST_F(NodeRefListTest, EditingOperations) {
  const Nodes a = nodesInOrder(s_docA);
  MutableNodeRefList nodes = list();
  nodes.addNode(nullptr);
  EXPECT_TRUE(nodes.empty());
  nodes.addNode(a[1]);
  nodes.addNode(a[2]);
  nodes.addNode(a[1]);
  // Insertion goes before the given position: a[1], a[2], a[1] becomes a[1], a[3], a[2], a[1]. The
  // null insertion that follows leaves the list as it is, even at a valid position.
  nodes.insertNode(a[3], 1);
  nodes.insertNode(nullptr, 0);
  EXPECT_EQ(contents(nodes), (Nodes{a[1], a[3], a[2], a[1]}));

  nodes.removeNode(a[1]); // only the first occurrence
  EXPECT_EQ(contents(nodes), (Nodes{a[3], a[2], a[1]}));
  // The explicit type keeps this call on the overload that removes by position. A bare literal 0
  // would also convert to a null node pointer, so typed indexes are the form to copy.
  nodes.removeNode(NodeRefListBase::size_type{1});
  EXPECT_EQ(contents(nodes), (Nodes{a[3], a[1]}));
  nodes.removeNode(a[5]); // absent: nothing happens
  EXPECT_EQ(contents(nodes), (Nodes{a[3], a[1]}));

  // This sets the flag and sorts nothing. The list is a[3], a[1], and had it been sorted, clearing
  // entry 0 would have left a[3] instead of the a[1] expected below.
  nodes.setDocumentOrder();
  nodes.setNode(0, nullptr);
  nodes.clearNulls();
  EXPECT_EQ(contents(nodes), (Nodes{a[1]}));
  EXPECT_TRUE(nodes.getDocumentOrder()) << "a list that keeps nodes keeps its order";

  // Nulling the last remaining node shows the other branch of clearNulls(): once no node is left,
  // the order flag falls back to unknown.
  nodes.setNode(0, nullptr);
  nodes.clearNulls();
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(nodes.getUnknownOrder());

  // An order is declared first so that the reset made by clear() can be observed; on a list of
  // unknown order the check would prove nothing.
  nodes.addNode(a[1]);
  nodes.setDocumentOrder();
  nodes.clear();
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(nodes.getUnknownOrder());
}

TEST_F(NodeRefListTest, ReverseFlipsTheOrderFlag) {
  const Nodes a = nodesInOrder(s_docA);
  struct Case {
    MutableNodeRefList::eOrder before;
    MutableNodeRefList::eOrder after;
  };
  // The nodes are flipped in all three cases, but only a known order has an opposite. A list of
  // unknown order is still of unknown order when read backwards.
  const Case cases[] = {
      {MutableNodeRefList::eDocumentOrder, MutableNodeRefList::eReverseDocumentOrder},
      {MutableNodeRefList::eReverseDocumentOrder, MutableNodeRefList::eDocumentOrder},
      {MutableNodeRefList::eUnknownOrder, MutableNodeRefList::eUnknownOrder},
  };
  for (const Case &c : cases) {
    MutableNodeRefList nodes = list();
    nodes.addNode(a[1]);
    nodes.addNode(a[2]);
    nodes.addNode(a[3]);
    if (c.before == MutableNodeRefList::eDocumentOrder) {
      nodes.setDocumentOrder();
    } else if (c.before == MutableNodeRefList::eReverseDocumentOrder) {
      nodes.setReverseDocumentOrder();
    }
    nodes.reverse();
    EXPECT_EQ(contents(nodes), (Nodes{a[3], a[2], a[1]}));
    EXPECT_EQ(nodes.getOrder(), c.after);
  }
}

TEST_F(NodeRefListTest, AssignmentsAndSwapCarryTheOrderFlagOnlyBetweenMutableLists) {
  const Nodes a = nodesInOrder(s_docA);
  MutableNodeRefList ordered = list();
  ordered.addNode(a[1]);
  ordered.addNode(a[2]);
  ordered.setDocumentOrder();

  MutableNodeRefList copy = list();
  copy = ordered;
  EXPECT_TRUE(copy.getDocumentOrder());
  EXPECT_EQ(contents(copy), contents(ordered));

  MutableNodeRefList fromBase = list();
  // The flag is set beforehand so that the assignment has something to reset. A source seen as the
  // base type brings its nodes but no order, so the old flag must not survive and describe the new
  // contents.
  fromBase.setDocumentOrder();
  fromBase = static_cast<const NodeRefListBase &>(ordered);
  EXPECT_TRUE(fromBase.getUnknownOrder());
  EXPECT_EQ(contents(fromBase), contents(ordered));

  MutableNodeRefList other = list();
  other.addNode(a[5]);
  // The flag travels with the nodes in both directions: the list that held a[5] takes over
  // document order, and the other one is left with unknown order.
  other.swap(ordered);
  EXPECT_EQ(contents(other), (Nodes{a[1], a[2]}));
  EXPECT_TRUE(other.getDocumentOrder());
  EXPECT_EQ(contents(ordered), (Nodes{a[5]}));
  EXPECT_TRUE(ordered.getUnknownOrder());

  VectorNodeList domList({a[3], nullptr, a[4]});
  // After the swap this list is flagged as in document order, so the unknown order checked below
  // shows that assigning a DOM list resets the flag as well as skipping the null.
  other = &domList;
  EXPECT_EQ(contents(other), (Nodes{a[3], a[4]}));
  EXPECT_TRUE(other.getUnknownOrder());
  // A null list pointer counts as an empty list, so the old contents go. The cast gives the null a
  // type, which selects this assignment among the overloads.
  other = static_cast<const KestroNodeList *>(nullptr);
  EXPECT_TRUE(other.empty());

  other.addNodes(domList);
  // Source and target are the same list here. The append must stop at the original two entries; a
  // loop that rechecked the growing length would never end.
  other.addNodes(static_cast<const NodeRefListBase &>(other));
  EXPECT_EQ(contents(other), (Nodes{a[3], a[4], a[3], a[4]}));
}

TEST_F(NodeRefListTest, CreatedListsAreDestroyedThroughTheirManager) {
  // The list is built with a memory manager, so the pointer carries the matching deleter. A plain
  // delete would not return the storage to the manager that supplied it.
  std::unique_ptr<MutableNodeRefList, MutableNodeRefList::Deleter> created(
      MutableNodeRefList::create(KestroMemMgrs::getDefault()));
  created->addNode(s_docA);
  EXPECT_EQ(created->getLength(), 1u);
  MutableNodeRefList::destroy(nullptr);
}

TEST_F(NodeRefListTest, FragmentProxyIsAOneNodeList) {
  testing::Tree tree;
  auto *fragment = tree.make<testing::TestFragment>(KestroNode::DOCUMENT_FRAGMENT_NODE,
                                                    u"#document-fragment", u"");
  KestroDocumentFragmentNodeRefListBaseProxy proxy(*fragment);
  EXPECT_EQ(proxy.getLength(), 1u);
  EXPECT_EQ(proxy.item(0), fragment);
  // The proxy ignores the index, so even a position beyond its length of one gives the fragment.
  // Callers must go by getLength() and not wait for a null.
  EXPECT_EQ(proxy.item(7), fragment);
  EXPECT_EQ(proxy.indexOf(fragment), 0u);
  EXPECT_EQ(proxy.indexOf(tree.document), NodeRefListBase::npos);
}

// --- document order ----------------------------------------------------------------------

/// Deterministic insertion orders of the nodes of one document, with repeats.
std::vector<Nodes> insertionOrders(const Nodes &nodes) {
  // Eight orders result: sorted, reversed and six shuffles. The first two hold each node once;
  // only the shuffles contain repeats.
  std::vector<Nodes> orders;
  orders.push_back(nodes);
  orders.push_back(Nodes(nodes.rbegin(), nodes.rend()));
  std::mt19937 random(12345);
  for (int i = 0; i < 6; ++i) {
    Nodes shuffled = nodes;
    // The first half of the nodes is added a second time before shuffling. For a tree of 8 nodes
    // that makes 12 insertions, 4 of which must be recognised as repeats wherever they fall.
    shuffled.insert(shuffled.end(), nodes.begin(), nodes.begin() + nodes.size() / 2);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    orders.push_back(shuffled);
  }
  return orders;
}

TEST_F(NodeRefListTest, AddNodeInDocOrderSortsAndDropsRepeatsOnAnIndexedTree) {
  const Nodes all = nodesInOrder(s_docA);
  // At least 11 nodes are needed, which also covers a[10], the highest index that the tests use on
  // this document.
  ASSERT_GT(all.size(), 10u);
  for (const Nodes &order : insertionOrders(all)) {
    MutableNodeRefList nodes = list();
    for (KestroNode *node : order) {
      nodes.addNodeInDocOrder(node, m_context);
    }
    nodes.addNodeInDocOrder(nullptr, m_context);
    EXPECT_EQ(contents(nodes), all);
  }
}

TEST_F(NodeRefListTest, AddNodeInDocOrderSortsAndDropsRepeatsOnAnUnindexedTree) {
  testing::Tree tree;
  auto *root = tree.element(tree.document, u"r");
  auto *x = tree.element(root, u"x");
  auto *attr = tree.attr(x, u"a", u"1");
  auto *text = tree.text(x, u"t");
  auto *y = tree.element(root, u"y");
  auto *deep = tree.element(y, u"d");
  auto *after = tree.text(root, u"after");
  // Document order places an attribute after its element and before that element's children, hence
  // x, attr, text. The node deep precedes after because a whole subtree comes before the next
  // sibling.
  const Nodes all{tree.document, root, x, attr, text, y, deep, after};
  for (const Nodes &order : insertionOrders(all)) {
    MutableNodeRefList nodes = list();
    for (KestroNode *node : order) {
      nodes.addNodeInDocOrder(node, m_context);
    }
    EXPECT_EQ(contents(nodes), all);
  }
}

TEST_F(NodeRefListTest, NodesOfTwoDocumentsStayGroupedByDocument) {
  const Nodes a = nodesInOrder(s_docA);
  const Nodes b = nodesInOrder(s_docB);
  MutableNodeRefList nodes = list();
  nodes.addNodeInDocOrder(a[3], m_context);
  nodes.addNodeInDocOrder(a[5], m_context);
  nodes.addNodeInDocOrder(b[4], m_context); // a second document goes after the first
  EXPECT_EQ(contents(nodes), (Nodes{a[3], a[5], b[4]}));
  nodes.addNodeInDocOrder(b[1], m_context); // earlier in B: before B's nodes, after A's
  EXPECT_EQ(contents(nodes), (Nodes{a[3], a[5], b[1], b[4]}));
  // The list now ends with a node of B, so looking at the last entry alone cannot place this node.
  // The search has to stay within A's group and insert at that group's end.
  nodes.addNodeInDocOrder(a[7], m_context); // later in A: still inside A's group
  EXPECT_EQ(contents(nodes), (Nodes{a[3], a[5], a[7], b[1], b[4]}));
  nodes.addNodeInDocOrder(a[1], m_context);
  EXPECT_EQ(contents(nodes), (Nodes{a[1], a[3], a[5], a[7], b[1], b[4]}));
  // Nodes already there are never added again, wherever they are.
  for (KestroNode *node : {a[1], a[5], a[7], b[1], b[4]}) {
    nodes.addNodeInDocOrder(node, m_context);
  }
  EXPECT_EQ(contents(nodes), (Nodes{a[1], a[3], a[5], a[7], b[1], b[4]}));
}

TEST_F(NodeRefListTest, UnindexedNodesOfTwoTreesStayGroupedAndUnique) {
  testing::Tree first;
  auto *r1 = first.element(first.document, u"r");
  auto *p1 = first.element(r1, u"p");
  auto *q1 = first.element(r1, u"q");
  testing::Tree second;
  auto *r2 = second.element(second.document, u"r");
  auto *p2 = second.element(r2, u"p");
  auto *q2 = second.element(r2, u"q");

  MutableNodeRefList nodes = list();
  // Nine insertions bring six different nodes, with the two trees alternating. The first tree
  // leads the result because q1 arrives first, although r1 arrives only seventh.
  for (KestroNode *node : Nodes{q1, q2, p1, r2, q1, p2, r1, q2, p2}) {
    nodes.addNodeInDocOrder(node, m_context);
  }
  EXPECT_EQ(contents(nodes), (Nodes{r1, p1, q1, r2, p2, q2}));
}

/// The expected union: documents in order of first appearance, each in document
/// order, no repeats.
Nodes expectedUnion(const std::vector<const Nodes *> &documents, const Nodes &present) {
  // Walks the documents and not the present nodes, so repeats vanish and the order comes out right
  // without any list code being involved. A node whose document is not listed is silently left
  // out.
  Nodes out;
  for (const Nodes *document : documents) {
    for (KestroNode *node : *document) {
      if (std::find(present.begin(), present.end(), node) != present.end()) {
        out.push_back(node);
      }
    }
  }
  return out;
}

TEST_F(NodeRefListTest, UnionsWithEveryOrderFlagGiveTheSortedUnion) {
  const Nodes a = nodesInOrder(s_docA);
  const Nodes b = nodesInOrder(s_docB);
  const Nodes mine{a[2], a[6], a[9], b[3]};
  const Nodes theirsInOrder{a[1], a[2], a[7], a[10], b[1], b[3], b[5]};
  // The two sets share a[2] and b[3], so the 11 entries gathered here stand for 9 different nodes.
  // The repeats are harmless because expectedUnion() only asks whether a node is present.
  const Nodes everything = [&] {
    Nodes n = mine;
    n.insert(n.end(), theirsInOrder.begin(), theirsInOrder.end());
    return n;
  }();
  const Nodes expected = expectedUnion({&a, &b}, everything);

  for (bool startEmpty : {false, true}) {
    for (MutableNodeRefList::eOrder order :
         {MutableNodeRefList::eDocumentOrder, MutableNodeRefList::eReverseDocumentOrder,
          MutableNodeRefList::eUnknownOrder}) {
      MutableNodeRefList target = list();
      if (!startEmpty) {
        for (KestroNode *node : mine) {
          target.addNodeInDocOrder(node, m_context);
        }
      }
      MutableNodeRefList other = list();
      Nodes theirs = theirsInOrder;
      if (order == MutableNodeRefList::eReverseDocumentOrder) {
        // Reversing the whole sequence puts B's nodes ahead of A's, yet an empty target must still
        // end up with A first. A list with this flag therefore has to be read from its back.
        std::reverse(theirs.begin(), theirs.end());
        other.setReverseDocumentOrder();
      } else if (order == MutableNodeRefList::eUnknownOrder) {
        std::mt19937 random(7);
        std::shuffle(theirs.begin(), theirs.end(), random);
        theirs.push_back(theirs.front()); // a repeat
      } else {
        other.setDocumentOrder();
      }
      for (KestroNode *node : theirs) {
        other.addNode(node);
      }
      target.addNodesInDocOrder(other, m_context);
      EXPECT_EQ(contents(target), startEmpty ? expectedUnion({&a, &b}, theirsInOrder) : expected)
          << "order flag " << order << (startEmpty ? ", empty target" : "");
    }
  }
}

TEST_F(NodeRefListTest, UnionKeepsNewDocumentsInTheOrderTheyFirstAppear) {
  const Nodes a = nodesInOrder(s_docA);
  const Nodes b = nodesInOrder(s_docB);
  MutableNodeRefList target = list();
  target.addNodeInDocOrder(b[2], m_context);
  MutableNodeRefList other = list(); // unknown order: A's nodes come after B's
  for (KestroNode *node : {a[4], b[1], a[2], b[5]}) {
    other.addNode(node);
  }
  target.addNodesInDocOrder(other, m_context);
  EXPECT_EQ(contents(target), (Nodes{b[1], b[2], b[5], a[2], a[4]}));

  // The other entry points give the same union.
  MutableNodeRefList fromBase = list();
  fromBase.addNodeInDocOrder(b[2], m_context);
  // Seen as the base type, the list offers no order flag, so this overload must reach the same
  // result from the nodes alone.
  fromBase.addNodesInDocOrder(static_cast<const NodeRefListBase &>(other), m_context);
  EXPECT_EQ(contents(fromBase), contents(target));
  MutableNodeRefList fromDom = list();
  fromDom.addNodeInDocOrder(b[2], m_context);
  // The DOM list adds a null and a second a[4] to the same nodes; both must disappear for the
  // result to match.
  VectorNodeList domList({a[4], b[1], nullptr, a[2], b[5], a[4]});
  fromDom.addNodesInDocOrder(domList, m_context);
  EXPECT_EQ(contents(fromDom), contents(target));
}

TEST_F(NodeRefListTest, UnionWithItselfChangesNothing) {
  const Nodes a = nodesInOrder(s_docA);
  MutableNodeRefList nodes = list();
  for (KestroNode *node : {a[1], a[4], a[6]}) {
    nodes.addNodeInDocOrder(node, m_context);
  }
  nodes.setDocumentOrder();
  // The list is both source and target, so a merge must not read entries that it has already moved
  // or overwritten. Every node is a repeat, and the contents stay as they were.
  nodes.addNodesInDocOrder(nodes, m_context);
  EXPECT_EQ(contents(nodes), (Nodes{a[1], a[4], a[6]}));
}

TEST_F(NodeRefListTest, DocumentOrderOperationsDropNullsLeftBySetNode) {
  const Nodes a = nodesInOrder(s_docA);
  MutableNodeRefList nodes = list();
  for (KestroNode *node : {a[1], a[3], a[5], a[7]}) {
    nodes.addNodeInDocOrder(node, m_context);
  }
  nodes.setNode(1, nullptr);
  nodes.setNode(2, nullptr);
  // The list holds a[1], null, null, a[7] at this point. Nulls have no place in document order and
  // cannot be compared, so they have to go before the position of a[4] is searched for.
  nodes.addNodeInDocOrder(a[4], m_context);
  EXPECT_EQ(contents(nodes), (Nodes{a[1], a[4], a[7]}));

  MutableNodeRefList other = list();
  for (KestroNode *node : {a[2], a[6]}) {
    other.addNode(node);
  }
  other.setDocumentOrder();
  // The union starts from null, a[4], a[7] and takes in a[2] and a[6]. The null is dropped on this
  // path too, leaving four nodes.
  nodes.setNode(0, nullptr);
  nodes.addNodesInDocOrder(other, m_context);
  EXPECT_EQ(contents(nodes), (Nodes{a[2], a[4], a[6], a[7]}));

  // A copy of a list with nulls keeps them until a document-order operation.
  nodes.setNode(3, nullptr);
  MutableNodeRefList copy(nodes);
  EXPECT_EQ(copy.getLength(), 4u);
  copy.addNodeInDocOrder(a[9], m_context);
  EXPECT_EQ(contents(copy), (Nodes{a[2], a[4], a[6], a[9]}));
}

TEST_F(NodeRefListTest, SortInDocOrderGroupsSortsAndDeduplicates) {
  const Nodes a = nodesInOrder(s_docA);
  const Nodes b = nodesInOrder(s_docB);
  MutableNodeRefList nodes = list();
  for (KestroNode *node : {b[4], a[3], b[1], a[1], b[4], a[3], a[8]}) {
    nodes.addNode(node);
  }
  nodes.addNode(a[2]);
  // A null is planted at the end by overwriting a real entry, so that sorting has to discard it as
  // well as the repeats.
  nodes.setNode(nodes.getLength() - 1, nullptr);
  // B's group comes first because b[4] is the first entry, not because of how the documents were
  // parsed. The eight entries shrink to five once the null and the repeats of b[4] and a[3] are
  // gone.
  nodes.sortInDocOrder(m_context);
  EXPECT_EQ(contents(nodes), (Nodes{b[1], b[4], a[1], a[3], a[8]}));
  EXPECT_TRUE(nodes.getDocumentOrder());
}

TEST_F(NodeRefListTest, RandomUnionsMatchTheReferenceUnion) {
  const Nodes a = nodesInOrder(s_docA);
  const Nodes b = nodesInOrder(s_docB);
  std::mt19937 random(2024);
  // Draws nodes with replacement, so a list may contain repeats, and a count of zero gives an
  // empty list. The distribution includes both ends, hence the size minus one.
  const auto pick = [&](std::size_t count) {
    Nodes out;
    std::uniform_int_distribution<int> whichDocument(0, 1);
    for (std::size_t i = 0; i < count; ++i) {
      const Nodes &from = whichDocument(random) == 0 ? a : b;
      std::uniform_int_distribution<std::size_t> index(0, from.size() - 1);
      out.push_back(from[index(random)]);
    }
    return out;
  };
  // The sizes run through 0 to 12 and 0 to 16 with different periods, so no pair of sizes recurs
  // within 200 rounds. Round 0 joins two empty lists, and round 13 adds 6 nodes to an empty
  // target.
  for (int round = 0; round < 200; ++round) {
    const Nodes first = pick(round % 13);
    const Nodes second = pick((round * 7) % 17);
    MutableNodeRefList target = list();
    for (KestroNode *node : first) {
      target.addNodeInDocOrder(node, m_context);
    }
    // The documents' order is the order in which they first appear.
    std::vector<const Nodes *> documents;
    for (KestroNode *node : first) {
      // A node not found in A must belong to B, since pick() draws from these two documents only.
      // A third document would need a real lookup here.
      const Nodes *document = std::find(a.begin(), a.end(), node) != a.end() ? &a : &b;
      if (std::find(documents.begin(), documents.end(), document) == documents.end()) {
        documents.push_back(document);
      }
    }
    EXPECT_EQ(contents(target), expectedUnion(documents, first)) << "round " << round;

    MutableNodeRefList other = list();
    for (KestroNode *node : second) {
      other.addNode(node);
    }
    // The search continues with the documents already collected from the first list. A document
    // that appears only in the second list therefore goes after those the target already holds.
    for (KestroNode *node : second) {
      const Nodes *document = std::find(a.begin(), a.end(), node) != a.end() ? &a : &b;
      if (std::find(documents.begin(), documents.end(), document) == documents.end()) {
        documents.push_back(document);
      }
    }
    Nodes everything = first;
    everything.insert(everything.end(), second.begin(), second.end());
    target.addNodesInDocOrder(other, m_context);
    EXPECT_EQ(contents(target), expectedUnion(documents, everything)) << "round " << round;
  }
}

/// A tree of unindexed nodes, so that every comparison asks the context.
struct WideTree {
  testing::Tree tree;
  Nodes children;
  // All children are siblings with the same name, so only their position under the root orders
  // them. The vector keeps them in creation order, which is the expected result for the tests
  // below.
  explicit WideTree(int count) {
    auto *root = tree.element(tree.document, u"r");
    for (int i = 0; i < count; ++i) {
      children.push_back(tree.element(root, u"c"));
    }
  }
};

TEST_F(NodeRefListTest, MergingOrderedListsComparesEachNodeAboutOnce) {
  WideTree wide(200);
  MutableNodeRefList evens = list();
  MutableNodeRefList odds = list();
  for (std::size_t i = 0; i < wide.children.size(); ++i) {
    (i % 2 == 0 ? evens : odds).addNode(wide.children[i]);
  }
  // The lists were filled with addNode(), which makes no claim about order. The flags tell the
  // union that both sides are already sorted and can be merged.
  evens.setDocumentOrder();
  odds.setDocumentOrder();
  // Counting starts just before the union, so building the lists does not affect the limit. With
  // 100 nodes on each side strictly alternating, a plain merge needs 199 comparisons.
  m_context.resetCounters();
  evens.addNodesInDocOrder(odds, m_context);
  EXPECT_EQ(contents(evens), wide.children);
  // A merge makes at most one comparison per node; inserting each node on its own
  // would take a binary search (about 8 comparisons) per node.
  EXPECT_LE(m_context.nodeAfterCalls(), 201);
}

TEST_F(NodeRefListTest, AppendingInOrderTakesOneComparisonPerNode) {
  WideTree wide(100);
  MutableNodeRefList nodes = list();
  m_context.resetCounters();
  for (KestroNode *node : wide.children) {
    nodes.addNodeInDocOrder(node, m_context);
  }
  EXPECT_EQ(contents(nodes), wide.children);
  // The first node has nothing to be compared with, and each of the other 99 needs one check
  // against the current last node. Starting with a binary search instead would exceed this limit.
  EXPECT_LE(m_context.nodeAfterCalls(), 99);
}

} // namespace
} // namespace kestro
