// The attribute list of a pending result element: slots are reused from one element to
// the next, and what a reused slot held before must never show through.
#include "kestro/engine/ResultAttributeList.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

struct Attribute {
  std::u16string name;
  std::u16string type;
  std::u16string value;
};

std::vector<Attribute> contents(const ResultAttributeList &list) {
  std::vector<Attribute> result;
  for (tovra::XMLSize_t i = 0; i < list.getLength(); ++i) {
    result.push_back({list.getName(i), list.getType(i), list.getValue(i)});
  }
  return result;
}

void add(ResultAttributeList &list, const char16_t *name, const char16_t *value,
         const char16_t *type = ResultAttributeList::s_cdataString) {
  list.addAttribute(name, type, value, KestroDOMString::length(value));
}

bool operator==(const Attribute &lhs, const Attribute &rhs) {
  return lhs.name == rhs.name && lhs.type == rhs.type && lhs.value == rhs.value;
}

TEST(ResultAttributeListTest, ReusedSlotsTakeTheNewNamesTypesAndValues) {
  ResultAttributeList list;
  add(list, u"id", u"1");
  add(list, u"first", u"Al", u"ID");
  add(list, u"last", u"Aranow");
  list.clear();
  // Same names in another order, a longer and a shorter name, another type in a slot
  // that held CDATA and CDATA in one that held another type.
  add(list, u"first", u"Bob");
  add(list, u"identifier", u"2", u"NMTOKEN");
  add(list, u"l", u"x");
  const std::vector<Attribute> expected = {
      {u"first", u"CDATA", u"Bob"}, {u"identifier", u"NMTOKEN", u"2"}, {u"l", u"CDATA", u"x"}};
  EXPECT_EQ(contents(list), expected);
}

TEST(ResultAttributeListTest, AddingANameAgainReplacesItsValueAndType) {
  ResultAttributeList list;
  add(list, u"a", u"1", u"ID");
  add(list, u"ab", u"2");
  add(list, u"a", u"3");
  const std::vector<Attribute> expected = {{u"a", u"CDATA", u"3"}, {u"ab", u"CDATA", u"2"}};
  EXPECT_EQ(contents(list), expected);
  EXPECT_EQ(list.indexOf(u"ab"), 1);
  EXPECT_EQ(list.indexOf(u"b"), -1);
  EXPECT_EQ(std::u16string(list.getValue(u"a")), u"3");
}

TEST(ResultAttributeListTest, RemovedSlotIsReusedCleanly) {
  ResultAttributeList list;
  add(list, u"a", u"1", u"ID");
  add(list, u"b", u"2");
  add(list, u"c", u"3");
  ASSERT_TRUE(list.removeAttribute(u"a"));
  EXPECT_FALSE(list.removeAttribute(u"a"));
  // The slot that held a (an ID) is the next one used.
  add(list, u"d", u"4");
  const std::vector<Attribute> expected = {
      {u"b", u"CDATA", u"2"}, {u"c", u"CDATA", u"3"}, {u"d", u"CDATA", u"4"}};
  EXPECT_EQ(contents(list), expected);
  const ResultAttributeList copy(list);
  EXPECT_EQ(contents(copy), expected);
}

} // namespace
} // namespace kestro
