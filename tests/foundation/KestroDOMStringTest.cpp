/*
 * Pins down the behaviour of KestroDOMString, a string of 16-bit units whose buffer comes from the
 * memory manager it is bound to. The tests move from construction and memory ownership through
 * growth and editing to comparison, hashing and conversion to and from bytes. Exact capacities and
 * hash values are asserted, so a change to the growth rule or the hash fails here even when the
 * text is still right. Counting managers are declared before the strings that use them, because a
 * string returns its buffer when it is destroyed.
 */
#include "kestro/foundation/KestroDOMString.hpp"

#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace kestro {
namespace {

using size_type = KestroDOMString::size_type;

// Lengths stay 32-bit even where std::size_t is 64-bit, so sizes from the standard library need a
// cast, as in the hash test below.
static_assert(std::is_same<size_type, std::uint32_t>::value, "size_type is 32-bit");
static_assert(KestroDOMString::npos == 4294967295u, "npos is the 32-bit all-ones value");
static_assert(std::is_same<KestroDOMChar, char16_t>::value, "KestroDOMChar is XMLCh");

std::u16string text(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

TEST(KestroDOMString, DefaultConstructedIsEmptyAndTerminated) {
  const KestroDOMString s;
  // A string that has allocated nothing must still point at a terminator, so callers may read
  // c_str without a null check.
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_EQ(s.c_str()[0], 0);
  EXPECT_EQ(s.data(), s.c_str());
  EXPECT_EQ(s.length(), 0u);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.capacity(), 0u);
  EXPECT_EQ(s.hash(), 1u);
  EXPECT_EQ(s.max_size(), KestroDOMString::npos);
  EXPECT_EQ(s.begin(), s.end());
}

TEST(KestroDOMString, ClearedStringStillHasTerminatedBuffer) {
  KestroDOMString s(u"abc");
  s.clear();
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_EQ(s.c_str()[0], 0);
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.capacity(), 3u); // the allocation is kept
}

TEST(KestroDOMString, Construction) {
  const KestroDOMString source(u"hello world");
  EXPECT_EQ(text(KestroDOMString(source)), u"hello world");
  // After a string source, the number behind the manager is a start position: 6 gives "world", and
  // 2 with a count of 3 gives "llo". After a pointer source, as further down, the number in the
  // same place is a count: 3 of "abcdef" gives "abc".
  EXPECT_EQ(text(KestroDOMString(source, KestroMemMgrs::getDefault(), 6)), u"world");
  EXPECT_EQ(text(KestroDOMString(source, KestroMemMgrs::getDefault(), 2, 3)), u"llo");
  // Counts past the end clamp to the end; a start past the end is empty.
  EXPECT_EQ(text(KestroDOMString(source, KestroMemMgrs::getDefault(), 6, 100)), u"world");
  EXPECT_EQ(text(KestroDOMString(source, KestroMemMgrs::getDefault(), 50)), u"");
  EXPECT_EQ(text(KestroDOMString(u"abcdef", KestroMemMgrs::getDefault(), 3)), u"abc");
  EXPECT_EQ(text(KestroDOMString(4, u'x')), u"xxxx");
  EXPECT_EQ(text(KestroDOMString("plain")), u"plain");
  EXPECT_EQ(text(KestroDOMString("plain", KestroMemMgrs::getDefault(), 3)), u"pla");
  // The cast selects the form for 16-bit units; a bare nullptr would fit the char pointer just as
  // well.
  EXPECT_EQ(text(KestroDOMString(static_cast<const KestroDOMChar *>(nullptr))), u"");
}

TEST(KestroDOMString, EveryAllocationGoesThroughItsManager) {
  test::CountingMemoryManager manager;
  {
    KestroDOMString s(u"abc", manager);
    EXPECT_EQ(&s.getMemoryManager(), &manager);
    // Adds 400 units in small steps, so the buffer is replaced repeatedly and each outgrown one
    // has to go back to the manager.
    for (int i = 0; i < 100; ++i) {
      s.append(u"xyz");
      s.push_back(u'!');
    }
    s.insert(3, u"inserted", 8);
    KestroDOMString copy(s, manager);
    EXPECT_TRUE(manager.owns(s.c_str()));
    EXPECT_TRUE(manager.owns(copy.c_str()));
  }
  EXPECT_GT(manager.allocations(), 0u);
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroDOMString, CopyBindsToTheGivenManagerAndAssignmentKeepsOwn) {
  test::CountingMemoryManager first;
  test::CountingMemoryManager second;
  KestroDOMString a(u"text", first);
  KestroDOMString b(a, second);
  EXPECT_EQ(&b.getMemoryManager(), &second);
  EXPECT_TRUE(second.owns(b.c_str()));

  KestroDOMString c(second);
  // Assignment carries over the text but not the manager. If c took over the buffer of a, it would
  // later return a block of first to second.
  c = a;
  EXPECT_EQ(&c.getMemoryManager(), &second);
  EXPECT_TRUE(second.owns(c.c_str()));

  // Moving between managers copies rather than adopting a foreign buffer.
  KestroDOMString d(second);
  d = std::move(a);
  EXPECT_EQ(&d.getMemoryManager(), &second);
  EXPECT_TRUE(second.owns(d.c_str()));
  EXPECT_EQ(text(d), u"text");
}

TEST(KestroDOMString, CloneAllocatesFromTheGivenManager) {
  test::CountingMemoryManager manager;
  const KestroDOMString s(u"clone me");
  KestroDOMString *copy = s.clone(manager);
  EXPECT_TRUE(manager.owns(copy));
  EXPECT_TRUE(manager.owns(copy->c_str()));
  EXPECT_EQ(text(*copy), u"clone me");
  // The clone belongs to the caller, and a plain delete would not match memory from the manager.
  // The destructor must run first, as it returns the text buffer, and then the block of the object
  // itself is given back.
  copy->~KestroDOMString();
  manager.deallocate(copy);
  EXPECT_EQ(manager.live(), 0u);
}

TEST(KestroDOMString, SwapExchangesBuffersManagersAndLengths) {
  test::CountingMemoryManager first;
  test::CountingMemoryManager second;
  KestroDOMString a(u"first", first);
  KestroDOMString b(u"the second", second);
  // The managers have to travel with the buffers, so that each buffer is still returned to the
  // manager it came from.
  a.swap(b);
  EXPECT_EQ(text(a), u"the second");
  EXPECT_EQ(text(b), u"first");
  EXPECT_EQ(&a.getMemoryManager(), &second);
  EXPECT_EQ(&b.getMemoryManager(), &first);
}

TEST(KestroDOMString, PushBackGrowsByOnePointSix) {
  KestroDOMString s;
  // Units allocated go 2, 3, 5, 8, 13: capacity is one less (the terminator).
  const std::vector<size_type> expected = {1, 2, 4, 4, 7, 7, 7, 12, 12};
  // The factor is applied to the allocated units and rounded to the nearest whole number: 2 * 1.6
  // = 3.2 gives 3, 3 * 1.6 = 4.8 gives 5, and 8 * 1.6 = 12.8 gives 13. The eighth push is the one
  // that finds 8 units full.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    s.push_back(static_cast<KestroDOMChar>(u'a' + i));
    EXPECT_EQ(s.capacity(), expected[i]) << "after push " << i + 1;
  }
  EXPECT_EQ(text(s), u"abcdefghi");
}

TEST(KestroDOMString, ReserveIsExactAndNeverShrinks) {
  KestroDOMString s;
  // Grants just the count asked for, with no growth factor; the terminator comes on top and is not
  // part of capacity.
  s.reserve(10);
  EXPECT_EQ(s.capacity(), 10u);
  s.reserve(5);
  EXPECT_EQ(s.capacity(), 10u);
  EXPECT_EQ(s.length(), 0u);
}

TEST(KestroDOMString, RunsFitExactlyFirstAndGrowGeometricallyAfter) {
  KestroDOMString s;
  s.append(u"hello");
  EXPECT_EQ(s.capacity(), 5u); // a never-allocated buffer gets what it needs
  s.append(u"ab");
  // 6 units allocated and full: the next run gets at least 6 * 1.6 = 10 units.
  EXPECT_EQ(s.capacity(), 9u);
  // Needs 7 + 40 units and a terminator, 48 in all. The growth step would offer just 10 * 1.6 =
  // 16, so the need decides.
  s.append(std::u16string(40, u'z').c_str());
  EXPECT_EQ(s.capacity(), 47u); // a run larger than the growth step gets exactly its need
  EXPECT_EQ(s.length(), 47u);
}

TEST(KestroDOMString, OperationsThatFitDoNotAllocate) {
  test::CountingMemoryManager manager;
  KestroDOMString s(manager);
  s.reserve(64);
  // Taken after reserve, so the one allocation for the 64 units is not counted. The longest text
  // below has 20 units.
  const std::size_t before = manager.allocations();
  s.assign(u"0123456789");
  s.append(u"abc");
  s.insert(0, u"--", 2);
  s.erase(1, 3);
  s.push_back(u'!');
  s.resize(20, u'.');
  s.clear();
  s.assign(10, u'q');
  EXPECT_EQ(manager.allocations(), before);
  EXPECT_EQ(s.capacity(), 64u);
}

TEST(KestroDOMString, AtChecksBounds) {
  KestroDOMString s(u"ab");
  EXPECT_EQ(s.at(1), u'b');
  // Index 2 is where the terminator sits, but it equals the length and so counts as out of range.
  EXPECT_THROW(s.at(2), std::out_of_range);
  const KestroDOMString empty;
  EXPECT_THROW(empty.at(0), std::out_of_range);
}

TEST(KestroDOMString, Assignment) {
  KestroDOMString s;
  const KestroDOMString source(u"source text");
  EXPECT_EQ(text(s.assign(source)), u"source text");
  EXPECT_EQ(text(s.assign(source, 7, 4)), u"text");
  // npos as a count means up to the end, which gives the same four units as the line above.
  EXPECT_EQ(text(s.assign(source, 7, KestroDOMString::npos)), u"text");
  EXPECT_EQ(text(s.assign(u"units", 3)), u"uni");
  EXPECT_EQ(text(s.assign(u"units")), u"units");
  EXPECT_EQ(text(s.assign("bytes")), u"bytes");
  EXPECT_EQ(text(s.assign(3, u'z')), u"zzz");
  const std::u16string range = u"range";
  EXPECT_EQ(text(s.assign(range.begin(), range.end())), u"range");
  const std::string narrow = "wide";
  EXPECT_EQ(text(s.assign(narrow.begin(), narrow.end())), u"wide");
  EXPECT_EQ(text(s.assign(range.c_str(), range.c_str() + 3)), u"ran");
  s = source;
  EXPECT_EQ(text(s), u"source text");
  s = u"units";
  EXPECT_EQ(text(s), u"units");
  s = "bytes";
  EXPECT_EQ(text(s), u"bytes");
  s = u'c';
  EXPECT_EQ(text(s), u"c");
  // A range of the string itself.
  s.assign(u"abcdef");
  // Source and target are the same buffer, so clearing s before copying would destroy the "cd"
  // that is wanted.
  s.assign(s, 2, 2);
  EXPECT_EQ(text(s), u"cd");
  s.assign(u"abcdef");
  // The source is a plain pointer into the string's own buffer, and nothing else in the call says
  // so. The units must be read before they are overwritten or the buffer is given up.
  s.assign(s.c_str() + 3);
  EXPECT_EQ(text(s), u"def");
}

TEST(KestroDOMString, Appending) {
  KestroDOMString s(u"ab");
  const KestroDOMString other(u"cdef");
  s.append(other);
  // From a string, 1 and 2 mean start and count, giving "de". In the next line the single number
  // after a pointer is a count, so just "g" is added.
  s.append(other, 1, 2);
  s.append(u"gh", 1);
  s.append("ij");
  s.append(2, u'k');
  s.push_back(u'l');
  s += other;
  s += u"m";
  s += u'n';
  EXPECT_EQ(text(s), u"abcdefdegijkklcdefmn");
  // Appending the string to itself.
  KestroDOMString self(u"xy");
  // The buffer is full, so growing replaces the one that holds the source. The old units must stay
  // readable until they are copied; the next append repeats this with a raw pointer.
  self.append(self);
  self.append(self.c_str(), 1);
  EXPECT_EQ(text(self), u"xyxyx");
}

TEST(KestroDOMString, Insertion) {
  KestroDOMString s(u"ad");
  s.insert(1, KestroDOMString(u"bc"));
  EXPECT_EQ(text(s), u"abcd");
  s.insert(0, KestroDOMString(u"xyz"), 1, 1);
  EXPECT_EQ(text(s), u"yabcd");
  s.insert(5, u"ef", 2);
  EXPECT_EQ(text(s), u"yabcdef");
  s.insert(1u, 2u, u'-');
  EXPECT_EQ(text(s), u"y--abcdef");
  // The string reads "y--abcdef", so units 3 and 4 are "ab". They lie behind the insertion point
  // and shift when the gap opens, so they must not be read from their old place after that.
  s.insert(1, s, 3, 2); // from itself
  EXPECT_EQ(text(s), u"yab--abcdef");

  KestroDOMString empty;
  empty.insert(5, u"appended", 8); // nothing held: appends
  EXPECT_EQ(text(empty), u"appended");
}

TEST(KestroDOMString, InsertAtIteratorAnswersValidIterator) {
  KestroDOMString s;
  s.push_back(u'a');
  s.push_back(u'c');
  const size_type capacity = s.capacity();
  // Two units fill the capacity of 2, so this insert moves the buffer and the iterator passed in
  // goes stale. The position has to survive as an index, from which the returned iterator is built
  // on the new buffer.
  KestroDOMString::iterator it = s.insert(s.begin() + 1, u'b');
  EXPECT_GT(s.capacity(), capacity); // the buffer moved
  EXPECT_EQ(*it, u'b');
  EXPECT_EQ(it, s.begin() + 1);
  EXPECT_EQ(text(s), u"abc");
  s.insert(s.end(), 2u, u'd');
  const std::u16string tail = u"ef";
  s.insert(s.end(), tail.begin(), tail.end());
  EXPECT_EQ(text(s), u"abcddef");
}

TEST(KestroDOMString, Erasure) {
  KestroDOMString s(u"0123456789");
  // A position alone erases from there to the end, whereas an iterator alone, as used further
  // down, erases a single unit.
  s.erase(8);
  EXPECT_EQ(text(s), u"01234567");
  s.erase(2, 3);
  EXPECT_EQ(text(s), u"01567");
  s.erase(3, KestroDOMString::npos);
  EXPECT_EQ(text(s), u"015");
  s.erase(1, 1000); // clamps
  EXPECT_EQ(text(s), u"0");
  s.erase(5, 1); // past the end: nothing
  EXPECT_EQ(text(s), u"0");
  s.assign(u"abcde");
  // The returned iterator points at the unit that followed the erased ones: 'c' once 'b' is gone,
  // then 'd' after "ac" is removed from "acde".
  KestroDOMString::iterator it = s.erase(s.begin() + 1);
  EXPECT_EQ(*it, u'c');
  it = s.erase(s.begin(), s.begin() + 2);
  EXPECT_EQ(*it, u'd');
  EXPECT_EQ(text(s), u"de");
  s.erase();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.c_str()[0], 0);
}

TEST(KestroDOMString, Resize) {
  KestroDOMString s(u"ab");
  s.resize(4, u'x');
  EXPECT_EQ(text(s), u"abxx");
  // Shrinking has to write a new terminator behind the kept unit, or c_str would still read
  // "abxx".
  s.resize(1);
  EXPECT_EQ(text(s), u"a");
  EXPECT_EQ(s.c_str()[1], 0);
  // Without a fill unit the string is padded with zero units. They count towards the length, so
  // the text is longer than a search for a terminator would tell.
  s.resize(3);
  EXPECT_EQ(s.length(), 3u);
  EXPECT_EQ(s[1], 0);
}

TEST(KestroDOMString, SubstrClampsLikeTheStandardLibrary) {
  const KestroDOMString s(u"substring");
  KestroDOMString result(u"old");
  // The part is written into the caller's string, replacing its old text, and that same string is
  // returned so the call can be used inside an expression.
  EXPECT_EQ(&s.substr(result, 3), &result);
  EXPECT_EQ(text(result), u"string");
  EXPECT_EQ(text(s.substr(result, 3, 3)), u"str");
  EXPECT_EQ(text(s.substr(result, 3, 100)), u"string");
  EXPECT_EQ(text(s.substr(result, 9)), u"");
  // A start beyond the end gives an empty result here, where std::basic_string::substr would
  // throw.
  EXPECT_EQ(text(s.substr(result, 20, 2)), u"");
  EXPECT_EQ(text(s.substr(result)), u"substring");
}

TEST(KestroDOMString, IteratorsAndReverse) {
  KestroDOMString s(u"abc");
  EXPECT_EQ(std::u16string(s.rbegin(), s.rend()), u"cba");
  for (KestroDOMChar &c : s) {
    c = static_cast<KestroDOMChar>(c + 1);
  }
  EXPECT_EQ(text(s), u"bcd");
}

// Two texts and the expected sign of comparing the first with the second: -1, 0 or 1.
struct CompareCase {
  const char16_t *lhs;
  const char16_t *rhs;
  int sign;
};

// Reduces a result to -1, 0 or 1, since compare may answer any difference, such as 2.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(KestroDOMString, CompareIsLexicographicByUnit) {
  // The pair "b" and "ab" shows that the first differing unit decides before the length does, and
  // "Z" before "a" that case is not folded (90 is less than 97). The rows with 0xFFFF catch units
  // treated as signed, where that unit would be -1 and sort first.
  const CompareCase cases[] = {
      {u"", u"", 0},       {u"a", u"", 1},       {u"", u"a", -1},       {u"b", u"ab", 1},
      {u"ab", u"b", -1},   {u"a", u"ab", -1},    {u"ab", u"a", 1},      {u"abc", u"abc", 0},
      {u"abd", u"abc", 1}, {u"\xFFFF", u"a", 1}, {u"a", u"\xFFFF", -1}, {u"Z", u"a", -1},
  };
  // Strings and raw pointers are mixed on both sides, so all these forms have to agree on each
  // row.
  for (const CompareCase &c : cases) {
    const KestroDOMString lhs(c.lhs);
    const KestroDOMString rhs(c.rhs);
    EXPECT_EQ(sign(lhs.compare(rhs)), c.sign) << "member compare";
    EXPECT_EQ(sign(lhs.compare(c.rhs)), c.sign) << "compare with units";
    EXPECT_EQ(KestroDOMString::equals(lhs, rhs), c.sign == 0);
    EXPECT_EQ(KestroDOMString::equals(lhs, c.rhs), c.sign == 0);
    EXPECT_EQ(KestroDOMString::equals(c.lhs, rhs), c.sign == 0);
    EXPECT_EQ(KestroDOMString::equals(c.lhs, c.rhs), c.sign == 0);
    EXPECT_EQ(lhs < rhs, c.sign < 0);
  }
  // The difference of the first differing units, as unsigned values.
  EXPECT_EQ(KestroDOMString(u"ac").compare(KestroDOMString(u"aa")), 2);
  // 0xFFFF - 0x0001 = 65534, which would turn negative if the difference were held in 16 signed
  // bits.
  EXPECT_EQ(KestroDOMString(u"\xFFFF").compare(KestroDOMString(u"\x0001")), 0xFFFE);
}

TEST(KestroDOMString, CompareRanges) {
  const KestroDOMString s(u"hello world");
  EXPECT_EQ(s.compare(6, 5, KestroDOMString(u"world")), 0);
  EXPECT_EQ(s.compare(6, KestroDOMString::npos, KestroDOMString(u"world")), 0);
  // "hell" matches "hello" up to its own end, and then the shorter text sorts first.
  EXPECT_LT(s.compare(0, 4, KestroDOMString(u"hello")), 0);
  // The last two numbers select a part of the other string: 5 units from position 4 of "say
  // hello".
  EXPECT_EQ(s.compare(0, 5, KestroDOMString(u"say hello"), 4, 5), 0);
  EXPECT_EQ(s.compare(0, 5, u"hello!", 5), 0);
  EXPECT_GT(s.compare(0, 5, u"hell"), 0);
  // The counts stop before the differing X and Y. In the next line the texts share a prefix, but
  // different lengths already make them unequal.
  EXPECT_TRUE(KestroDOMString::equals(u"abcX", 3, u"abcY", 3));
  EXPECT_FALSE(KestroDOMString::equals(u"abc", 3, u"abc", 2));
}

TEST(KestroDOMString, EqualityOperators) {
  const KestroDOMString a(u"same");
  EXPECT_TRUE(a == KestroDOMString(u"same"));
  EXPECT_TRUE(a == u"same");
  EXPECT_TRUE(u"same" == a);
  EXPECT_TRUE(a != u"other");
  EXPECT_FALSE(a == u"sam");
}

// Restates the hash separately, for texts too long to work out by hand. Arithmetic wraps at 32
// bits, and adding h >> 24 feeds the top byte back in before the multiplication pushes it out. The
// final 1 makes the empty text hash to 1.
std::uint32_t referenceHash(const std::u16string &s) {
  std::uint32_t h = 0;
  for (char16_t c : s) {
    h = h * 38u + (h >> 24) + c;
  }
  return h + 1u;
}

TEST(KestroDOMString, HashFollowsTheStringHashAlgorithm) {
  EXPECT_EQ(KestroDOMString().hash(), 1u);
  EXPECT_EQ(KestroDOMString(u"a").hash(), 98u);
  // 'a' leaves 97, and the next round gives 97 * 38 + 98 = 3784; the top byte is still zero, so
  // with the final 1 the hash is 3785.
  EXPECT_EQ(KestroDOMString(u"ab").hash(), 97u * 38u + 98u + 1u);
  // Long enough to wrap and to bring the high byte back in.
  const std::u16string longText = u"http://www.w3.org/1999/XSL/Transform\xFFFF\xD800";
  EXPECT_EQ(KestroDOMString(longText.c_str(), KestroMemMgrs::getDefault(),
                            static_cast<size_type>(longText.size()))
                .hash(),
            referenceHash(longText));
  // The static form must match the member, so that a raw text and an equal string lead to the same
  // hash.
  EXPECT_EQ(KestroDOMString::hash(u"abc", 2), KestroDOMString(u"ab").hash());
  EXPECT_EQ(KestroDOMString::hash(u"", 0), 1u);
}

TEST(KestroDOMString, TranscodesToAndFromTheLocalCodePage) {
  // Four units: 'h', one accented letter, and a surrogate pair for the last character. They become
  // 1 + 2 + 4 bytes, and transcode adds a zero byte, which makes 8. The expected bytes are UTF-8,
  // so the local code page has to be UTF-8 as well.
  const KestroDOMString s(u"h\u00E9\U0001F600");
  KestroDOMString::CharVectorType bytes;
  s.transcode(bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            std::string("h\xC3\xA9\xF0\x9F\x98\x80") + '\0');

  EXPECT_EQ(text(KestroDOMString("h\xC3\xA9\xF0\x9F\x98\x80")), u"h\u00E9\U0001F600");
  KestroDOMString appended(u"x");
  appended.append("\xC3\xA9");
  EXPECT_EQ(text(appended), u"x\u00E9");
}

TEST(KestroDOMString, TranscodingFailureThrowsCode202) {
  // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
  // escape before it.
  const KestroDOMString loneSurrogate(u"a\xD800"
                                      u"b");
  KestroDOMString::CharVectorType bytes;
  try {
    loneSurrogate.transcode(bytes);
    FAIL() << "a lone surrogate must not convert";
  } catch (const KestroDOMString::TranscodingError &e) {
    EXPECT_EQ(e.getExceptionCode(), 202);
  }
  EXPECT_THROW(KestroDOMString("bad \xFF byte"), KestroDOMString::TranscodingError);
  KestroDOMString s(u"keep");
  // 0xC3 opens a two-byte sequence whose second byte is missing. The conversion has to finish
  // before s is touched, so that a failure leaves "keep" in place.
  EXPECT_THROW(s.append("\xC3"), KestroDOMException);
  EXPECT_EQ(text(s), u"keep");
}

TEST(KestroDOMString, ResetRebindsToANewManager) {
  test::CountingMemoryManager manager;
  KestroDOMString s(u"old contents");
  s.reset(manager, "new");
  EXPECT_EQ(&s.getMemoryManager(), &manager);
  EXPECT_EQ(text(s), u"new");
  EXPECT_TRUE(manager.owns(s.c_str()));
  // Moving to another manager has to return the buffer to the one that supplied it, so the live
  // count is zero although s still exists.
  s.reset(KestroMemMgrs::getDefault(), u"units");
  EXPECT_EQ(text(s), u"units");
  EXPECT_EQ(manager.live(), 0u);
}

TEST(KestroDOMString, StaticLengths) {
  EXPECT_EQ(KestroDOMString::length(u"four"), 4u);
  EXPECT_EQ(KestroDOMString::length(u""), 0u);
  // A null pointer counts as an empty text and must not be read.
  EXPECT_EQ(KestroDOMString::length(static_cast<const KestroDOMChar *>(nullptr)), 0u);
  EXPECT_EQ(KestroDOMString::length("three"), 5u);
}

TEST(KestroDOMString, FailedGrowthKeepsTheOldContents) {
  test::CountingMemoryManager manager;
  KestroDOMString s(u"abc", manager);
  // The append needs 3 + 100 units and a terminator, far more than is held, so it must allocate
  // and fails. The old buffer may be given up just after the new one has been obtained, or "abc"
  // would be lost.
  manager.failAfter(0);
  EXPECT_THROW(s.append(std::u16string(100, u'x').c_str()), tovra::OutOfMemoryException);
  manager.failAfter(-1);
  EXPECT_EQ(text(s), u"abc");
}

TEST(KestroDOMException, CarriesItsCode) {
  EXPECT_EQ(KestroDOMException().getExceptionCode(), 201);
  EXPECT_EQ(KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR).getExceptionCode(), 9);
  EXPECT_EQ(KestroDOMException(3).getExceptionCode(), 3);
  // Binding to the base reference keeps the temporary alive until the end of the test, and shows
  // that the code is also readable through the base class.
  const KestroDOMException &error = KestroDOMString::TranscodingError();
  EXPECT_EQ(error.getExceptionCode(), 202);
}

} // namespace
} // namespace kestro
