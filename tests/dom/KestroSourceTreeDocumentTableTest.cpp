// The table through which source-tree nodes find their document.
#include "kestro/dom/KestroSourceTreeDocumentTable.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kestro {
namespace {

// Gives each test a started source-tree library and documents to register. The fixture owns what
// make() creates; the table only maps slots to documents, so the tests free their slots themselves
// and the destructor destroys the documents.
class DocumentTableTest : public ::testing::Test {
protected:
  DocumentTableTest() : m_init(KestroMemMgrs::getDefault()) {}
  ~DocumentTableTest() override {
    // This runs in the destructor body, before the members are destroyed, so m_init is still alive
    // while the documents go.
    for (KestroSourceTreeDocument *document : m_documents) {
      KestroSourceTreeDocument::destroy(document);
    }
  }

  KestroSourceTreeDocument &make() {
    m_documents.push_back(KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), false));
    return *m_documents.back();
  }

  KestroSourceTreeInit m_init;
  std::vector<KestroSourceTreeDocument *> m_documents;
};

TEST_F(DocumentTableTest, SlotsNameTheirDocumentUntilFreed) {
  using Table = KestroSourceTreeDocumentTable;
  // Slot 0 stands for no document: looking it up gives null, removing it is allowed, and the first
  // add below must not return it.
  EXPECT_EQ(Table::get(0), nullptr);
  Table::remove(0);
  KestroSourceTreeDocument &first = make();
  KestroSourceTreeDocument &second = make();
  const Table::SlotType a = Table::add(first);
  const Table::SlotType b = Table::add(second);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(Table::get(a), &first);
  EXPECT_EQ(Table::get(b), &second);
  Table::remove(a);
  EXPECT_EQ(Table::get(a), nullptr);
  EXPECT_EQ(Table::get(b), &second);
  // A freed slot is given out again.
  const Table::SlotType again = Table::add(second);
  EXPECT_EQ(again, a);
  // The second document now sits in slots a and b at once: a slot belongs to one add, not to one
  // document.
  EXPECT_EQ(Table::get(again), &second);
  Table::remove(again);
  Table::remove(b);
}

TEST_F(DocumentTableTest, ManyLiveDocumentsHaveDistinctSlots) {
  // More documents than one chunk of slots holds.
  using Table = KestroSourceTreeDocumentTable;
  KestroSourceTreeDocument &document = make();
  std::vector<Table::SlotType> slots;
  std::set<Table::SlotType> distinct;
  for (int i = 0; i < 10000; ++i) {
    slots.push_back(Table::add(document));
    distinct.insert(slots.back());
  }
  // One document was added 10000 times. The set drops repeats, so equal sizes mean that no live
  // slot was given out twice.
  EXPECT_EQ(distinct.size(), slots.size());
  for (const Table::SlotType slot : slots) {
    EXPECT_EQ(Table::get(slot), &document);
    Table::remove(slot);
  }
  for (const Table::SlotType slot : slots) {
    EXPECT_EQ(Table::get(slot), nullptr);
  }
}

} // namespace
} // namespace kestro
