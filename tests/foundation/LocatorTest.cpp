/*
 * Checks the static helpers that read a tovra::Locator which may be absent. Identifiers fall back
 * to a caller's alternative, or to a shared empty text, when the locator or its identifier is
 * null. Line and column fall back to a marker value instead. FixedLocator supplies known answers
 * for the cases where a locator exists.
 */
#include "kestro/foundation/KestroLocator.hpp"

#include <gtest/gtest.h>

#include <string>

using kestro::KestroLocator;
using tovra::XMLCh;
using tovra::XMLFileLoc;

namespace {

// Keeps the pointers it is given without copying the text, so the text must outlive the locator;
// the string literals used below do.
class FixedLocator : public tovra::Locator {
public:
  FixedLocator(const XMLCh *publicId, const XMLCh *systemId, XMLFileLoc line, XMLFileLoc column)
      : m_publicId(publicId), m_systemId(systemId), m_line(line), m_column(column) {}
  const XMLCh *getPublicId() const override { return m_publicId; }
  const XMLCh *getSystemId() const override { return m_systemId; }
  XMLFileLoc getLineNumber() const override { return m_line; }
  XMLFileLoc getColumnNumber() const override { return m_column; }

private:
  const XMLCh *m_publicId;
  const XMLCh *m_systemId;
  XMLFileLoc m_line;
  XMLFileLoc m_column;
};

// A named array has one fixed address, so the tests can check that this very pointer comes back.
const XMLCh s_alternative[] = u"alt";

TEST(KestroLocator, IdentifiersFallBackWhenLocatorOrIdentifierIsMissing) {
  const FixedLocator both(u"pub", u"sys", 1, 2);
  const FixedLocator neither(nullptr, nullptr, 1, 2);

  EXPECT_EQ(std::u16string(KestroLocator::getPublicId(&both)), u"pub");
  EXPECT_EQ(std::u16string(KestroLocator::getSystemId(&both)), u"sys");
  // Compares pointers, not text: the locator's own identifier is handed through and the
  // alternative is ignored.
  EXPECT_EQ(KestroLocator::getPublicId(&both, s_alternative), both.getPublicId());

  EXPECT_EQ(KestroLocator::getPublicId(&neither), KestroLocator::getEmptyPtr());
  EXPECT_EQ(KestroLocator::getSystemId(&neither), KestroLocator::getEmptyPtr());
  EXPECT_EQ(KestroLocator::getPublicId(&neither, s_alternative), s_alternative);
  EXPECT_EQ(KestroLocator::getSystemId(&neither, s_alternative), s_alternative);

  EXPECT_EQ(KestroLocator::getPublicId(nullptr), KestroLocator::getEmptyPtr());
  EXPECT_EQ(KestroLocator::getSystemId(nullptr, s_alternative), s_alternative);
  // An explicit null alternative is returned as it is, not replaced by the empty text, so such a
  // caller must expect null.
  EXPECT_EQ(KestroLocator::getSystemId(nullptr, nullptr), nullptr);
}

TEST(KestroLocator, EmptyPointerIsATerminatedEmptyText) {
  ASSERT_NE(KestroLocator::getEmptyPtr(), nullptr);
  EXPECT_EQ(KestroLocator::getEmptyPtr()[0], 0);
}

TEST(KestroLocator, LineAndColumnAreUnknownWithoutALocator) {
  const FixedLocator at(nullptr, nullptr, 12, 5);
  EXPECT_EQ(KestroLocator::getLineNumber(&at), 12U);
  EXPECT_EQ(KestroLocator::getColumnNumber(&at), 5U);
  EXPECT_EQ(KestroLocator::getLineNumber(nullptr), KestroLocator::getUnknownValue());
  EXPECT_EQ(KestroLocator::getColumnNumber(nullptr), KestroLocator::getUnknownValue());
}

TEST(KestroLocator, UnknownValueIsAllBitsSet) {
  EXPECT_EQ(KestroLocator::getUnknownValue(), 0xFFFFFFFFFFFFFFFFULL);
  // The value for display differs from the marker: unknown is shown as 0, yet 0 itself does not
  // count as unknown.
  EXPECT_EQ(KestroLocator::getUnknownDisplayValue(), 0U);
  EXPECT_TRUE(KestroLocator::isUnknownValue(0xFFFFFFFFFFFFFFFFULL));
  EXPECT_FALSE(KestroLocator::isUnknownValue(0));
  // All 32 low bits set is still an ordinary position; the marker needs all 64, and one less than
  // it is ordinary too.
  EXPECT_FALSE(KestroLocator::isUnknownValue(0xFFFFFFFFULL));
  EXPECT_FALSE(KestroLocator::isUnknownValue(0xFFFFFFFFFFFFFFFEULL));
}

} // namespace
