/*
 * Edits node lists and builds node-set unions in document order. Nodes are grouped by document,
 * and positions are searched and compared only inside one group. A single node is placed by binary
 * search, while larger inputs are sorted if needed, cut into runs of one document and merged run
 * by run into the matching group. Null entries must be gone before a search, because comparisons
 * dereference the entries. The order flag is trusted when a list is the source of a union, so
 * callers must keep it truthful.
 */
#include "kestro/xpath/MutableNodeRefList.hpp"

#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroNodeList.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <algorithm>
#include <functional>
#include <new>

namespace kestro {

namespace {

using NodeVector = NodeRefList::NodeListVectorType;

// Lists of at most this many nodes are added one by one: sorting them first
// would cost more than it saves.
constexpr std::size_t s_oneByOneLimit = 4;

// Stands for the document of a null entry, so that nulls never join a group.
const char s_nullDocument = 0;

/// The document a node is grouped under: a document or fragment node is its own,
/// any other node belongs to its owner document.
const void *documentOf(const KestroNode *node) {
  // The address of a private constant is used instead of a null pointer, so a null entry also
  // stays apart from a node whose getOwnerDocument answers null.
  if (node == nullptr) {
    return &s_nullDocument;
  }
  const KestroNode::NodeType type = node->getNodeType();
  if (type == KestroNode::DOCUMENT_NODE || type == KestroNode::DOCUMENT_FRAGMENT_NODE) {
    return node;
  }
  return node->getOwnerDocument();
}

/// Document order of two nodes of the same document.
bool isBefore(const KestroNode &first, const KestroNode &second,
              XPathExecutionContext &executionContext) {
  // Index numbers are compared only when both nodes carry one; otherwise the execution context
  // decides. Callers pass nodes of one document, since indexes of different documents say nothing
  // about each other.
  if (first.isIndexed() && second.isIndexed()) {
    return first.getIndex() < second.getIndex();
  }
  return executionContext.isNodeAfter(second, first);
}

/// The entries [begin, end) of one document; begin == end when it has none.
struct Group {
  std::size_t begin;
  std::size_t end;
  bool empty() const { return begin == end; }
};

// Finds the group by scanning from the front, so the cost is linear unless the document fills the
// list. With documents A A B B B C, looking for B answers {2, 5}. A missing document answers
// {size, size}, for which empty() is true.
Group findGroup(const NodeVector &list, const void *document) {
  const std::size_t size = list.size();
  if (size == 0) {
    return {0, 0};
  }
  // Groups are contiguous, so a document at both ends fills the whole list.
  if (documentOf(list.front()) == document && documentOf(list.back()) == document) {
    return {0, size};
  }
  std::size_t begin = 0;
  while (begin < size && documentOf(list[begin]) != document) {
    ++begin;
  }
  if (begin == size) {
    return {size, size};
  }
  std::size_t end = begin + 1;
  while (end < size && documentOf(list[end]) == document) {
    ++end;
  }
  return {begin, end};
}

/// The first position of [begin, end) whose node does not come before `node`.
std::size_t lowerBound(const NodeVector &list, std::size_t begin, std::size_t end,
                       const KestroNode &node, XPathExecutionContext &executionContext) {
  // Entries before begin precede the node, and entries from end onwards do not. With indexes 2 5 9
  // and a node of index 7, middle 1 moves begin to 2, middle 2 moves end to 2, and the answer is
  // 2.
  while (begin < end) {
    const std::size_t middle = begin + (end - begin) / 2;
    if (isBefore(*list[middle], node, executionContext)) {
      begin = middle + 1;
    } else {
      end = middle;
    }
  }
  return begin;
}

/// Whether `node` itself is among the entries from `position` that do not come
/// after it (normally at most the one entry at `position`).
bool isPresentFrom(const NodeVector &list, std::size_t position, std::size_t end,
                   const KestroNode &node, XPathExecutionContext &executionContext) {
  // The loop goes on past entries that compare as neither before nor after the node, so a
  // duplicate is still found when the comparison cannot separate some neighbours. The first entry
  // that comes after the node ends the search.
  for (; position < end; ++position) {
    if (list[position] == &node) {
      return true;
    }
    if (isBefore(node, *list[position], executionContext)) {
      return false;
    }
  }
  return false;
}

/// A node waiting to be sorted: its document and the rank of that document.
struct SortEntry {
  KestroNode *node;
  const void *document;
  std::size_t rank;
};

using SortVector = KestroVector<SortEntry, MemoryManagedConstructionTraits<SortEntry>>;

/// A stable bottom-up merge sort. Unlike std::sort it never reads outside the
/// range, whatever the comparison answers.
template <class Less> void mergeSort(SortVector &entries, Less less) {
  // Each pass merges neighbouring runs of length width from one buffer into the other, then the
  // buffers change roles. Five entries take passes of width 1, 2 and 4; after three swaps the
  // result lies in scratch and has to be copied back.
  const std::size_t size = entries.size();
  if (size < 2) {
    return;
  }
  SortVector scratch(entries.getMemoryManager());
  scratch.resize(size);
  SortEntry *from = entries.data();
  SortEntry *to = scratch.data();
  for (std::size_t width = 1; width < size; width *= 2) {
    for (std::size_t low = 0; low < size; low += 2 * width) {
      // Both bounds are clamped to size, so a last run without a partner gets an empty right half
      // and is simply copied across.
      const std::size_t middle = std::min(low + width, size);
      const std::size_t high = std::min(low + 2 * width, size);
      std::size_t left = low;
      std::size_t right = middle;
      std::size_t out = low;
      while (left < middle && right < high) {
        // The right entry is taken only when it is strictly less. Ties go to the left, which makes
        // the sort stable; mergeUnordered relies on that to find first occurrences.
        to[out++] = less(from[right], from[left]) ? from[right++] : from[left++];
      }
      while (left < middle) {
        to[out++] = from[left++];
      }
      while (right < high) {
        to[out++] = from[right++];
      }
    }
    std::swap(from, to);
  }
  if (from != entries.data()) {
    std::copy(from, from + size, entries.data());
  }
}

} // namespace

// --- construction ----------------------------------------------------------------------

MutableNodeRefList *MutableNodeRefList::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(MutableNodeRefList));
  MutableNodeRefList *list = nullptr;
  try {
    list = ::new (storage) MutableNodeRefList(manager);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the raw storage has to
    // be returned here.
    manager.deallocate(storage);
    throw;
  }
  // Recorded separately from the manager of the contents, because swap can exchange the latter
  // while the object stays in this storage.
  list->m_storageManager = &manager;
  return list;
}

void MutableNodeRefList::destroy(MutableNodeRefList *list) noexcept {
  if (list == nullptr) {
    return;
  }
  // Read before the destructor runs, as the member may not be used once the object's life has
  // ended.
  MemoryManager *manager = list->m_storageManager;
  list->~MutableNodeRefList();
  manager->deallocate(list);
}

MutableNodeRefList::MutableNodeRefList(MemoryManager &manager) : NodeRefList(manager) {}

// The storage manager is not copied: it describes where the source object lives, and the copy has
// storage of its own.
MutableNodeRefList::MutableNodeRefList(const MutableNodeRefList &source)
    : NodeRefList(source), m_order(source.m_order), m_mayHoldNulls(source.m_mayHoldNulls) {}

MutableNodeRefList::MutableNodeRefList(const MutableNodeRefList &source, MemoryManager &manager)
    : NodeRefList(source, manager), m_order(source.m_order), m_mayHoldNulls(source.m_mayHoldNulls) {
}

MutableNodeRefList::MutableNodeRefList(const NodeRefListBase &source, MemoryManager &manager)
    : NodeRefList(source, manager) {}

MutableNodeRefList::~MutableNodeRefList() = default;

MutableNodeRefList &MutableNodeRefList::operator=(const MutableNodeRefList &other) {
  if (this != &other) {
    NodeRefList::operator=(static_cast<const NodeRefList &>(other));
    m_order = other.m_order;
    m_mayHoldNulls = other.m_mayHoldNulls;
  }
  return *this;
}

MutableNodeRefList &MutableNodeRefList::operator=(const NodeRefList &other) {
  // The cast is needed to reach the NodeRefListBase overload; without it this operator would call
  // itself without end. The order flag of the source is not consulted, even if the object is
  // really a MutableNodeRefList.
  return *this = static_cast<const NodeRefListBase &>(other);
}

MutableNodeRefList &MutableNodeRefList::operator=(const NodeRefListBase &other) {
  if (this != &other) {
    NodeRefList::operator=(other);
    m_order = eUnknownOrder;
    m_mayHoldNulls = false;
  }
  return *this;
}

MutableNodeRefList &MutableNodeRefList::operator=(const KestroNodeList *nodeList) {
  clear();
  if (nodeList != nullptr) {
    addNodes(*nodeList);
  }
  return *this;
}

// --- plain editing ---------------------------------------------------------------------

void MutableNodeRefList::insertNode(KestroNode *node, size_type index) {
  if (node == nullptr) {
    return;
  }
  // An index past the end is clamped, so inserting at 9 into a list of three appends at 3. The
  // order flag is left alone, and a caller who breaks the order has to reset it.
  const std::size_t position = std::min<std::size_t>(index, m_nodeList.size());
  m_nodeList.insert(m_nodeList.begin() + position, node);
}

void MutableNodeRefList::removeNode(const KestroNode *node) {
  const auto found = std::find(m_nodeList.begin(), m_nodeList.end(), node);
  if (found != m_nodeList.end()) {
    m_nodeList.erase(found);
  }
}

void MutableNodeRefList::removeNode(size_type index) {
  m_nodeList.erase(m_nodeList.begin() + index);
}

void MutableNodeRefList::clear() {
  m_nodeList.clear();
  m_order = eUnknownOrder;
  m_mayHoldNulls = false;
}

void MutableNodeRefList::setNode(size_type index, KestroNode *node) {
  m_nodeList[index] = node;
  // The flag is raised here but not lowered when a node replaces a null. A flag left set costs one
  // extra scan later, whereas one cleared too early would let a null reach the comparisons.
  if (node == nullptr) {
    m_mayHoldNulls = true;
  }
}

void MutableNodeRefList::reserve(size_type count) { m_nodeList.reserve(count); }

void MutableNodeRefList::addNodes(const KestroNodeList &nodes) {
  const KestroNodeList::size_type length = nodes.getLength();
  makeRoomFor(length);
  for (KestroNodeList::size_type i = 0; i < length; ++i) {
    addNode(nodes.item(i));
  }
}

void MutableNodeRefList::addNodes(const NodeRefListBase &nodes) {
  if (&nodes == this) {
    // Appending a list to itself: copy first, the vector may move while it grows.
    NodeVector copy(m_nodeList, getMemoryManager());
    makeRoomFor(copy.size());
    for (KestroNode *node : copy) {
      addNode(node);
    }
    return;
  }
  copyNonNull(nodes);
}

void MutableNodeRefList::clearNulls() {
  // Scans whatever m_mayHoldNulls says, unlike dropNulls, which trusts the flag.
  m_nodeList.erase(std::remove(m_nodeList.begin(), m_nodeList.end(), nullptr), m_nodeList.end());
  m_mayHoldNulls = false;
  if (m_nodeList.empty()) {
    m_order = eUnknownOrder;
  }
}

void MutableNodeRefList::reverse() {
  std::reverse(m_nodeList.begin(), m_nodeList.end());
  // An unknown order stays unknown, since reversing it tells nothing new.
  if (m_order == eDocumentOrder) {
    m_order = eReverseDocumentOrder;
  } else if (m_order == eReverseDocumentOrder) {
    m_order = eDocumentOrder;
  }
}

void MutableNodeRefList::swap(MutableNodeRefList &other) noexcept {
  NodeRefList::swap(other);
  // m_storageManager stays out of the exchange. Swapping it would make destroy() return each
  // object's storage to the wrong manager.
  std::swap(m_order, other.m_order);
  std::swap(m_mayHoldNulls, other.m_mayHoldNulls);
}

// --- document order --------------------------------------------------------------------

void MutableNodeRefList::addNodeInDocOrder(KestroNode *node,
                                           XPathExecutionContext &executionContext) {
  if (node == nullptr) {
    return;
  }
  // Must come before the search, because the steps below dereference the entries they compare.
  dropNulls();
  if (m_nodeList.empty()) {
    m_nodeList.push_back(node);
    return;
  }
  // Adding the same node repeatedly ends here, without looking for its group.
  if (m_nodeList.back() == node) {
    return;
  }
  const Group group = findGroup(m_nodeList, documentOf(node));
  if (group.empty()) {
    // A document not seen yet goes after all the others.
    m_nodeList.push_back(node);
    return;
  }
  // Nodes usually arrive in document order: one comparison with the group's last.
  if (isBefore(*m_nodeList[group.end - 1], *node, executionContext)) {
    // Inserting at the group's end, not the list's, keeps the groups contiguous. With documents A
    // A B, a later node of A goes to position 2, ahead of B.
    m_nodeList.insert(m_nodeList.begin() + group.end, node);
    return;
  }
  const std::size_t position =
      lowerBound(m_nodeList, group.begin, group.end, *node, executionContext);
  // The lower bound is where the node belongs, but it does not tell whether the node is there
  // already; this check keeps the list free of duplicates.
  if (isPresentFrom(m_nodeList, position, group.end, *node, executionContext)) {
    return;
  }
  m_nodeList.insert(m_nodeList.begin() + position, node);
}

void MutableNodeRefList::addNodesInDocOrder(const KestroNodeList &nodes,
                                            XPathExecutionContext &executionContext) {
  const KestroNodeList::size_type length = nodes.getLength();
  if (length <= s_oneByOneLimit) {
    for (KestroNodeList::size_type i = 0; i < length; ++i) {
      addNodeInDocOrder(nodes.item(i), executionContext);
    }
    return;
  }
  NodeVector copy(getMemoryManager());
  copy.reserve(length);
  for (KestroNodeList::size_type i = 0; i < length; ++i) {
    // Nulls are filtered out here because the comparison in mergeUnordered dereferences each node.
    if (KestroNode *node = nodes.item(i)) {
      copy.push_back(node);
    }
  }
  mergeUnordered(copy, executionContext);
}

void MutableNodeRefList::addNodesInDocOrder(const NodeRefListBase &nodes,
                                            XPathExecutionContext &executionContext) {
  if (&nodes == this) {
    return; // the union of a set with itself
  }
  const size_type length = nodes.getLength();
  if (length <= s_oneByOneLimit) {
    for (size_type i = 0; i < length; ++i) {
      addNodeInDocOrder(nodes.item(i), executionContext);
    }
    return;
  }
  NodeVector copy(getMemoryManager());
  copy.reserve(length);
  for (size_type i = 0; i < length; ++i) {
    if (KestroNode *node = nodes.item(i)) {
      copy.push_back(node);
    }
  }
  mergeUnordered(copy, executionContext);
}

void MutableNodeRefList::addNodesInDocOrder(const MutableNodeRefList &other,
                                            XPathExecutionContext &executionContext) {
  if (&other == this || other.empty()) {
    return;
  }
  // Done before the emptiness tests below, so a list that held nothing but nulls counts as empty
  // and can take over the other's entries directly.
  dropNulls();
  switch (other.m_order) {
  case eDocumentOrder:
    if (m_nodeList.empty()) {
      // The entries are taken as they stand, nulls included, so m_mayHoldNulls has to come along;
      // the next document-order operation then drops them. This list's own order flag is not
      // changed.
      m_nodeList = other.m_nodeList;
      m_mayHoldNulls = other.m_mayHoldNulls;
      return;
    }
    mergeOrdered(other.m_nodeList.data(), other.m_nodeList.size(), executionContext);
    return;
  case eReverseDocumentOrder: {
    // Turning the whole list round restores document order within each group and also flips the
    // order of the groups. The copy uses this list's manager, so it can be swapped in below.
    NodeVector reversed(other.m_nodeList.rbegin(), other.m_nodeList.rend(), getMemoryManager());
    if (m_nodeList.empty()) {
      m_nodeList.swap(reversed);
      m_mayHoldNulls = other.m_mayHoldNulls;
      return;
    }
    mergeOrdered(reversed.data(), reversed.size(), executionContext);
    return;
  }
  case eUnknownOrder:
  default:
    // The cast selects the overload that sorts first; without it the call would come back to this
    // function and recurse without end.
    addNodesInDocOrder(static_cast<const NodeRefListBase &>(other), executionContext);
    return;
  }
}

void MutableNodeRefList::sortInDocOrder(XPathExecutionContext &executionContext) {
  NodeVector nodes(getMemoryManager());
  // Moves the entries out, so the list is empty when the merge starts. Each document then forms a
  // new group at the end, in the order of its first occurrence.
  m_nodeList.swap(nodes);
  m_nodeList.reserve(nodes.size());
  nodes.erase(std::remove(nodes.begin(), nodes.end(), nullptr), nodes.end());
  m_mayHoldNulls = false;
  mergeUnordered(nodes, executionContext);
  // Set here because the merge leaves the flag alone; an empty list, including one that held only
  // nulls, is flagged as unknown.
  m_order = m_nodeList.empty() ? eUnknownOrder : eDocumentOrder;
}

void MutableNodeRefList::dropNulls() {
  if (m_mayHoldNulls) {
    m_nodeList.erase(std::remove(m_nodeList.begin(), m_nodeList.end(), nullptr), m_nodeList.end());
    m_mayHoldNulls = false;
  }
}

void MutableNodeRefList::mergeOrdered(KestroNode *const *nodes, std::size_t count,
                                      XPathExecutionContext &executionContext) {
  std::size_t begin = 0;
  while (begin < count) {
    // A null ends the current run and is skipped. The entries A1 null A2 B1 give the runs A1, A2
    // and B1, and the second run joins the group the first one created, so splitting a document
    // does no harm.
    if (nodes[begin] == nullptr) {
      ++begin;
      continue;
    }
    const void *document = documentOf(nodes[begin]);
    std::size_t end = begin + 1;
    while (end < count && nodes[end] != nullptr && documentOf(nodes[end]) == document) {
      ++end;
    }
    mergeRun(nodes + begin, end - begin, executionContext);
    begin = end;
  }
}

void MutableNodeRefList::mergeUnordered(NodeVector &nodes,
                                        XPathExecutionContext &executionContext) {
  // Sorts twice, first to learn the rank of each document and then by rank and document order, and
  // passes the result to mergeOrdered. The entries must be non-null, and the caller's vector is
  // overwritten.
  if (nodes.empty()) {
    return;
  }
  dropNulls();
  SortVector entries(getMemoryManager());
  entries.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // The starting rank is the input position; the loop after the first sort replaces it with that
    // of the document's first entry.
    entries.push_back(SortEntry{nodes[i], documentOf(nodes[i]), i});
  }
  // Rank each document by its first occurrence: group the entries by document
  // (stable, so each group starts with its first occurrence), then share it out.
  const std::less<const void *> addressLess;
  // std::less gives a total order even for pointers to unrelated objects, which the plain <
  // operator does not promise. Which document comes first here is irrelevant, as only the grouping
  // is used.
  mergeSort(entries, [&](const SortEntry &a, const SortEntry &b) {
    return addressLess(a.document, b.document);
  });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].document == entries[i - 1].document) {
      // For input B3 A1 B2 the ranks start as 0, 1, 2. Grouping puts B2 right after B3, so B2
      // takes rank 0, and the second sort gives B2 B3 A1.
      entries[i].rank = entries[i - 1].rank;
    }
  }
  mergeSort(entries, [&](const SortEntry &a, const SortEntry &b) {
    if (a.rank != b.rank) {
      return a.rank < b.rank;
    }
    // Equal pointers are answered without a document-order comparison. Neither copy is less than
    // the other, so duplicates end up side by side for the loop below to drop.
    return a.node != b.node && isBefore(*a.node, *b.node, executionContext);
  });

  // The sorted nodes, duplicates dropped, reuse the caller's vector.
  nodes.clear();
  for (const SortEntry &entry : entries) {
    if (nodes.empty() || nodes.back() != entry.node) {
      nodes.push_back(entry.node);
    }
  }
  // Each document's nodes now form one run.
  mergeOrdered(nodes.data(), nodes.size(), executionContext);
}

void MutableNodeRefList::mergeRun(KestroNode *const *run, std::size_t count,
                                  XPathExecutionContext &executionContext) {
  if (count == 0) {
    return;
  }
  // The run must be non-null, of one document and in document order. Its position relative to the
  // group's last node decides between a block insertion and a full merge.
  const Group group = findGroup(m_nodeList, documentOf(run[0]));
  if (group.empty() || isBefore(*m_nodeList[group.end - 1], *run[0], executionContext)) {
    // The run goes after the group's last node, or forms a new group at the end:
    // insert it whole and drop repeated nodes within it.
    const std::size_t at = group.empty() ? m_nodeList.size() : group.end;
    m_nodeList.insert(m_nodeList.begin() + at, run, run + count);
    // Taken after the insertion, which may have moved the storage and invalidated earlier
    // iterators.
    const auto first = m_nodeList.begin() + at;
    const auto last = first + count;
    // Comparing neighbours is enough because the run is sorted: a run 5 5 8 placed after a group
    // ending in 3 leaves 5 8.
    const auto kept = std::unique(first, last);
    m_nodeList.erase(kept, last);
    return;
  }

  NodeVector merged(getMemoryManager());
  merged.reserve(m_nodeList.size() + count);
  // Groups ahead of this one are copied unchanged, so the merged group starts at group.begin in
  // the new vector too.
  merged.insert(merged.end(), m_nodeList.begin(), m_nodeList.begin() + group.begin);
  const auto emit = [&](KestroNode *node) {
    // The size test limits the comparison to nodes emitted for this group, and it keeps back()
    // from being called on an empty vector when the group is the first.
    if (merged.size() > group.begin && merged.back() == node) {
      return;
    }
    merged.push_back(node);
  };
  std::size_t mine = group.begin;
  std::size_t theirs = 0;
  // Merging the run 3 5 12 into the group 2 5 9 gives 2 3 5 9 12; the shared node 5 advances both
  // sides and is emitted once.
  while (mine < group.end && theirs < count) {
    KestroNode *const ours = m_nodeList[mine];
    KestroNode *const incoming = run[theirs];
    if (ours == incoming) {
      emit(ours);
      ++mine;
      ++theirs;
    } else if (isBefore(*incoming, *ours, executionContext)) {
      emit(incoming);
      ++theirs;
    } else {
      // Also reached when neither node precedes the other, in which case the node already in the
      // list keeps its place in front.
      emit(ours);
      ++mine;
    }
  }
  // At most one of the two loops has anything left to add. Both go through emit, so a repeat of
  // the last merged node is still dropped.
  for (; mine < group.end; ++mine) {
    emit(m_nodeList[mine]);
  }
  for (; theirs < count; ++theirs) {
    emit(run[theirs]);
  }
  merged.insert(merged.end(), m_nodeList.begin() + group.end, m_nodeList.end());
  // The list is not modified until this swap, so an exception during the merge above leaves it as
  // it was.
  m_nodeList.swap(merged);
}

} // namespace kestro
