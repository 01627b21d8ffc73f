/*
 * Compiles a stylesheet while constructing the object that will own the result. The constructor
 * makes an expression factory, then a construction context that draws on it, and has the engine
 * process the source through that context. For that call alone, the caller's error handler and
 * entity resolver may stand in for those on the engine's liaison. The root pointer is borrowed
 * from the context, so it is valid only while this object lives.
 */
#include "kestro/api/KestroCompiledStylesheetDefault.hpp"

#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"
#include "kestro/xpath/XPathFactoryBlock.hpp"

namespace kestro {

namespace {

enum { eXPathBlockSize = 20 };

// Puts the liaison's own error handler and entity resolver back on every way out.
class ResolverSwap {
public:
  ResolverSwap(XMLParserLiaison &liaison, tovra::ErrorHandler *errorHandler,
               tovra::EntityResolver *entityResolver)
      : m_liaison(liaison), m_errorHandler(liaison.getErrorHandler()),
        m_entityResolver(liaison.getEntityResolver()) {
    // A null argument leaves the liaison's current handler or resolver in force; the destructor
    // writes back both saved pointers either way.
    if (errorHandler != nullptr) {
      liaison.setErrorHandler(errorHandler);
    }
    if (entityResolver != nullptr) {
      liaison.setEntityResolver(entityResolver);
    }
  }
  ~ResolverSwap() {
    m_liaison.setErrorHandler(m_errorHandler);
    m_liaison.setEntityResolver(m_entityResolver);
  }
  ResolverSwap(const ResolverSwap &) = delete;
  ResolverSwap &operator=(const ResolverSwap &) = delete;

private:
  XMLParserLiaison &m_liaison;
  tovra::ErrorHandler *m_errorHandler;
  tovra::EntityResolver *m_entityResolver;
};

} // namespace

KestroCompiledStylesheetDefault *KestroCompiledStylesheetDefault::create(
    MemoryManager &manager, const XSLTInputSource &source, XSLTEngineImpl &engine,
    tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver) {
  return new (&manager)
      KestroCompiledStylesheetDefault(manager, source, engine, errorHandler, entityResolver);
}

KestroCompiledStylesheetDefault::KestroCompiledStylesheetDefault(
    MemoryManager &manager, const XSLTInputSource &source, XSLTEngineImpl &engine,
    tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver)
    : m_xpathFactory(new XPathFactoryBlock(manager, eXPathBlockSize)),
      m_constructionContext(
          new StylesheetConstructionContextDefault(manager, engine, *m_xpathFactory)) {
  // Must come before processStylesheet: if that throws, unwinding still restores the liaison, and
  // the members already built are released in reverse order of declaration, context before
  // factory.
  const ResolverSwap swap(engine.getXMLParserLiaison(), errorHandler, entityResolver);
  m_stylesheetRoot = engine.processStylesheet(source, *m_constructionContext);
}

KestroCompiledStylesheetDefault::~KestroCompiledStylesheetDefault() {
  // The construction context owns the root and every compiled expression; the factory
  // it drew them from goes last.
  m_constructionContext.reset();
  m_xpathFactory.reset();
}

} // namespace kestro
