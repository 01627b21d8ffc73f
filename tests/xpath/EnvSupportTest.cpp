// The stand-alone environment: local and global extension functions, documents by URI,
// and problem reports that print when asked and always throw for errors.
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathExceptionFunctionNotAvailable.hpp"
#include "kestro/xpath/XPathExceptionFunctionNotSupported.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "kestro/xpath/XPathInit.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

// The explicit length keeps any embedded null character in the copy. The messages can then be
// compared with UTF-16 literals or searched with find.
std::u16string u16(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

// Shared by every Constant, so each test notes the value on entry and checks only the difference
// from it, rather than assuming that it starts at zero.
int s_liveFunctions = 0;

/// Answers a fixed number; counts its live copies so leaks and double frees show.
class Constant : public Function {
public:
  explicit Constant(double value) : m_value(value) { ++s_liveFunctions; }
  // A copy has to be counted as well, because its destructor lowers the count like that of any
  // other object; otherwise one copy made and destroyed would leave the count one too low.
  Constant(const Constant &other) : Function(other), m_value(other.m_value) { ++s_liveFunctions; }
  ~Constant() override { --s_liveFunctions; }
  using Function::execute;
  // The node and the arguments are ignored, so the number alone tells which installed object
  // answered a call.
  XObjectPtr execute(XPathExecutionContext &context, KestroNode *, const XObjectArgVectorType &,
                     const Locator *) const override {
    return context.getXObjectFactory()->createNumber(m_value);
  }
  Function *clone(MemoryManager &manager) const override { return cloneAs(*this, manager); }

protected:
  // The text goes into the caller's string and that same string is returned, so the reference
  // stays valid after the call.
  const KestroDOMString &getError(KestroDOMString &result) const override {
    result = u"constant";
    return result;
  }

private:
  double m_value;
};

const KestroDOMString s_ns(u"urn:test");
const KestroDOMString s_name(u"f");

class EnvSupportTest : public ::testing::Test {
protected:
  // One XPathInit serves the whole suite. GoogleTest runs all tests of a suite together and then
  // tears it down, so this one is gone before or not yet made when EnvSupportLifecycleTest, which
  // needs the counter at exactly 1, runs.
  static void SetUpTestSuite() { s_init = new XPathInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }

  // The context is built from the other three members, so it must stay declared after them:
  // members are constructed in declaration order and destroyed in reverse. Each test gets a new
  // environment, so local functions and documents do not carry over from one test to the next,
  // while global functions do.
  EnvSupportTest()
      : m_env(KestroMemMgrs::getDefault()), m_factory(KestroMemMgrs::getDefault()),
        m_context(m_env, m_domSupport, m_factory) {}

  // Calls with no context node, no arguments and no locator, then converts the result to a number.
  // When neither a local nor a global function matches, the exception from extFunction passes
  // straight through to the test.
  double call(const KestroDOMString &ns, const KestroDOMString &name) {
    return m_env.extFunction(m_context, ns, name, nullptr, XObjectArgVectorType(), nullptr)
        ->num(m_context);
  }

  using XObjectArgVectorType = XPathEnvSupport::XObjectArgVectorType;
  static XPathInit *s_init;
  XPathEnvSupportDefault m_env;
  DOMSupportDefault m_domSupport;
  XObjectFactoryDefault m_factory;
  XPathExecutionContextDefault m_context;
};

XPathInit *EnvSupportTest::s_init = nullptr;

TEST_F(EnvSupportTest, FunctionAvailability) {
  // An empty namespace selects the core functions; s_ns and s_name have not been installed at this
  // point and must be unknown.
  EXPECT_TRUE(m_env.functionAvailable(KestroDOMString(), KestroDOMString(u"concat")));
  EXPECT_TRUE(m_env.functionAvailable(KestroDOMString(), KestroDOMString(u"translate")));
  EXPECT_FALSE(m_env.functionAvailable(KestroDOMString(), KestroDOMString(u"no-such")));
  EXPECT_FALSE(m_env.functionAvailable(s_ns, s_name));
  // A core name under a namespace is not the core function.
  EXPECT_FALSE(m_env.functionAvailable(s_ns, KestroDOMString(u"concat")));
  EXPECT_FALSE(m_env.elementAvailable(s_ns, s_name));
}

TEST_F(EnvSupportTest, InstallingTwiceKeepsTheSecondAndFreesTheFirst) {
  const int before = s_liveFunctions;
  // The temporary is counted too, but it dies at the end of this statement. The count goes up by
  // two, for temporary and clone, and back down by one before the next line reads it.
  m_env.installExternalFunctionLocal(s_ns, s_name, Constant(1));
  EXPECT_EQ(s_liveFunctions, before + 1) << "the environment keeps one clone";
  m_env.installExternalFunctionLocal(s_ns, s_name, Constant(2));
  EXPECT_EQ(s_liveFunctions, before + 1) << "the replaced clone is destroyed";
  EXPECT_TRUE(m_env.functionAvailable(s_ns, s_name));
  // The count alone cannot tell which clone survived; the answer 2 shows that it is the second.
  EXPECT_EQ(call(s_ns, s_name), 2.0);
  m_env.uninstallExternalFunctionLocal(s_ns, s_name);
  EXPECT_EQ(s_liveFunctions, before);
  EXPECT_FALSE(m_env.functionAvailable(s_ns, s_name));
  // Removing what is not there is harmless.
  m_env.uninstallExternalFunctionLocal(s_ns, s_name);
  m_env.uninstallExternalFunctionLocal(KestroDOMString(u"urn:none"), s_name);
}

TEST_F(EnvSupportTest, LocalFunctionsComeBeforeGlobalOnes) {
  const int before = s_liveFunctions;
  // Global functions belong to the class and not to m_env, so they outlive this fixture and must
  // be removed again before the test ends.
  XPathEnvSupportDefault::installExternalFunctionGlobal(s_ns, s_name, Constant(10));
  XPathEnvSupportDefault::installExternalFunctionGlobal(s_ns, KestroDOMString(u"g"), Constant(20));
  EXPECT_EQ(s_liveFunctions, before + 2);
  XPathEnvSupportDefault other(KestroMemMgrs::getDefault());
  EXPECT_TRUE(other.functionAvailable(s_ns, s_name)) << "global functions serve every environment";
  EXPECT_EQ(call(s_ns, s_name), 10.0);

  // The same key now exists in both places: the local 1 hides the global 10, while g, which has no
  // local entry, still answers 20.
  m_env.installExternalFunctionLocal(s_ns, s_name, Constant(1));
  EXPECT_EQ(call(s_ns, s_name), 1.0);
  EXPECT_EQ(call(s_ns, KestroDOMString(u"g")), 20.0);

  // Removing the local entry uncovers the global one again, so installing locally only hid it and
  // did not overwrite it.
  m_env.uninstallExternalFunctionLocal(s_ns, s_name);
  EXPECT_EQ(call(s_ns, s_name), 10.0);
  XPathEnvSupportDefault::uninstallExternalFunctionGlobal(s_ns, s_name);
  XPathEnvSupportDefault::uninstallExternalFunctionGlobal(s_ns, KestroDOMString(u"g"));
  EXPECT_EQ(s_liveFunctions, before);
  EXPECT_THROW(call(s_ns, s_name), XPathExceptionFunctionNotAvailable);
}

// A plain TEST rather than a TEST_F, because the fixture's suite-wide XPathInit would keep the
// statics alive past the end of the inner block.
TEST(EnvSupportLifecycleTest, TerminateDestroysGlobalFunctions) {
  const int before = s_liveFunctions;
  {
    // Its destructor at the closing brace ends the initialization, and that must destroy the
    // global clone without any uninstall call.
    const XPathInit init(KestroMemMgrs::getDefault());
    ASSERT_EQ(XPathInit::getInitCounter(), 1u) << "this test needs to own the statics";
    XPathEnvSupportDefault::installExternalFunctionGlobal(s_ns, s_name, Constant(3));
    EXPECT_EQ(s_liveFunctions, before + 1);
  }
  EXPECT_EQ(s_liveFunctions, before);
  // After termination installing globally does nothing instead of crashing.
  XPathEnvSupportDefault::installExternalFunctionGlobal(s_ns, s_name, Constant(3));
  EXPECT_EQ(s_liveFunctions, before);
  // A new initialization starts with no global functions: neither the clone from the first one nor
  // the install attempted in between shows up.
  const XPathInit again(KestroMemMgrs::getDefault());
  XPathEnvSupportDefault env(KestroMemMgrs::getDefault());
  EXPECT_FALSE(env.functionAvailable(s_ns, s_name));
}

// The namespace and a colon come before the name, giving 'urn:test:missing'; with an empty
// namespace the colon goes too, leaving just 'missing'.
TEST_F(EnvSupportTest, UnknownFunctionsNameTheirNamespace) {
  try {
    call(s_ns, KestroDOMString(u"missing"));
    FAIL() << "expected XPathExceptionFunctionNotAvailable";
  } catch (const XPathExceptionFunctionNotAvailable &exception) {
    EXPECT_EQ(u16(exception.getMessage()),
              u"The function number 'urn:test:missing' is not available.");
  }
  try {
    call(KestroDOMString(), KestroDOMString(u"missing"));
    FAIL() << "expected XPathExceptionFunctionNotAvailable";
  } catch (const XPathExceptionFunctionNotAvailable &exception) {
    EXPECT_EQ(u16(exception.getMessage()), u"The function number 'missing' is not available.");
  }
  // Built directly instead of being thrown, since only its message is checked.
  const XPathExceptionFunctionNotSupported unsupported(u"frobnicate", KestroMemMgrs::getDefault());
  EXPECT_EQ(u16(unsupported.getMessage()),
            u"The function 'frobnicate' is not a known XPath function.");
}

TEST_F(EnvSupportTest, DocumentsAreRecordedByExactURI) {
  testing::ValueTestDocuments documents;
  KestroDocument *const first = documents.parse("<a/>");
  KestroDocument *const second = documents.parse("<b/>");
  m_env.setSourceDocument(KestroDOMString(u"file:///x.xml"), first);
  m_env.setSourceDocument(KestroDOMString(u"file:///y.xml"), second);
  EXPECT_EQ(m_env.getSourceDocument(KestroDOMString(u"file:///x.xml")), first);
  // Only the case of one letter differs, and that is enough to miss.
  EXPECT_EQ(m_env.getSourceDocument(KestroDOMString(u"file:///X.xml")), nullptr);
  EXPECT_EQ(u16(m_env.findURIFromDoc(second)), u"file:///y.xml");
  // From here second is recorded under both URIs, so the reverse lookup is checked only for first,
  // which no longer has any.
  m_env.setSourceDocument(KestroDOMString(u"file:///x.xml"), second);
  EXPECT_EQ(m_env.getSourceDocument(KestroDOMString(u"file:///x.xml")), second);
  EXPECT_TRUE(m_env.findURIFromDoc(first).empty()) << "a replaced document is no longer found";
  EXPECT_EQ(
      m_env.parseXML(KestroMemMgrs::getDefault(), KestroDOMString(u"z.xml"), KestroDOMString()),
      nullptr);
  // Forgets the recorded documents; lookups then answer null for a URI and an empty string for a
  // document.
  m_env.reset();
  EXPECT_EQ(m_env.getSourceDocument(KestroDOMString(u"file:///y.xml")), nullptr);
  EXPECT_TRUE(m_env.findURIFromDoc(second).empty());
}

TEST_F(EnvSupportTest, ProblemsPrintWhenAWriterIsSetAndErrorsThrow) {
  // Without a writer nothing is printed, but an error still throws.
  EXPECT_NO_THROW(m_env.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING,
                                KestroDOMString(u"quiet"), nullptr));
  KestroDOMString printed;
  // Declared after the string it writes to, so it is destroyed first.
  DOMStringPrintWriter writer(printed);
  m_env.setPrintWriter(&writer);
  // This call passes five arguments and the previous one four, so both forms of problem are
  // exercised.
  EXPECT_NO_THROW(m_env.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING,
                                KestroDOMString(u"take care"), nullptr, nullptr));
  EXPECT_NE(u16(printed).find(u"take care"), std::u16string::npos);
  try {
    m_env.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR,
                  KestroDOMString(u"went wrong"), nullptr);
    FAIL() << "an error must throw";
  } catch (const KestroXPathException &exception) {
    EXPECT_EQ(u16(exception.getMessage()), u"went wrong");
    // No locator was given, so the exception must carry the unknown value instead of a made-up
    // line number.
    EXPECT_TRUE(KestroLocator::isUnknownValue(exception.getLineNumber()));
  }
  // The error text is in the output although the call threw, so printing comes before throwing.
  EXPECT_NE(u16(printed).find(u"went wrong"), std::u16string::npos);
  EXPECT_THROW(m_env.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR,
                             KestroDOMString(u"again"), nullptr, nullptr),
               KestroXPathException);
  // m_env is a fixture member and outlives the local writer, so the pointer is cleared before the
  // writer goes away.
  m_env.setPrintWriter(nullptr);
}

} // namespace
} // namespace kestro
