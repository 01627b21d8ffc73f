/*
 * Checks that nested DOMSupportInit objects share one set of static tables: lengths and strings
 * are empty before the first object, filled while one lives, and empty again after the outermost
 * goes.
 */
#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"

#include <gtest/gtest.h>

using namespace kestro;

namespace {

TEST(DOMSupportInit, NestedInstancesKeepTheTablesUntilTheLastGoes) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  EXPECT_EQ(DOMServices::s_XMLStringLength, 0u);
  {
    DOMSupportInit outer(manager);
    EXPECT_TRUE(KestroDOMString::equals(DOMServices::s_XMLNamespaceURI,
                                        u"http://www.w3.org/XML/1998/namespace"));
    EXPECT_EQ(DOMServices::s_XMLNamespaceWithSeparatorLength, 6u);
    { DOMSupportInit inner(manager); }
    // The inner object is already destroyed here, so a length of 3 instead of 0 shows that its
    // destructor left the shared tables in place.
    EXPECT_EQ(DOMServices::s_XMLStringLength, 3u);
    EXPECT_TRUE(KestroDOMString::equals(DOMServices::s_XMLNamespacePrefix, u"xmlns:xml"));

    KestroDOMString message;
    KestroMessageLoader::getMessage(message, KestroMessages::Codes(7), u"f");
    EXPECT_TRUE(KestroDOMString::equals(message, u"The function 'f' requires two arguments."));
  }
  EXPECT_EQ(DOMServices::s_XMLStringLength, 0u);
  EXPECT_TRUE(DOMServices::s_XMLNamespaceURI.empty());
}

} // namespace
