// The compiled stylesheet the transformer makes.
#pragma once

#include "kestro/api/KestroCompiledStylesheet.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"

#include <memory>

namespace tovra {
class EntityResolver;
class ErrorHandler;
} // namespace tovra

namespace kestro {

class StylesheetConstructionContextDefault;
class XPathFactoryBlock;
class XSLTEngineImpl;
class XSLTInputSource;

/// Compiles at construction with the given engine, which may be destroyed afterwards:
/// the stylesheet root, its compiled expressions and their factory belong to this
/// object. A resolver or error handler given here is used for the compile only; the
/// engine's liaison gets its own back, also when compiling fails.
class KestroCompiledStylesheetDefault : public KestroCompiledStylesheet {
public:
  static KestroCompiledStylesheetDefault *create(MemoryManager &manager,
                                                 const XSLTInputSource &source,
                                                 XSLTEngineImpl &engine,
                                                 tovra::ErrorHandler *errorHandler,
                                                 tovra::EntityResolver *entityResolver);

  KestroCompiledStylesheetDefault(MemoryManager &manager, const XSLTInputSource &source,
                                  XSLTEngineImpl &engine, tovra::ErrorHandler *errorHandler,
                                  tovra::EntityResolver *entityResolver);
  ~KestroCompiledStylesheetDefault() override;

  const StylesheetRoot *getStylesheetRoot() const override { return m_stylesheetRoot; }

private:
  std::unique_ptr<XPathFactoryBlock> m_xpathFactory;
  std::unique_ptr<StylesheetConstructionContextDefault> m_constructionContext;
  const StylesheetRoot *m_stylesheetRoot = nullptr;
};

} // namespace kestro
