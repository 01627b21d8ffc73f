// The engine behind the SAX2 reader and the SAX1 parser: runs one parse over the
// back end and turns its callbacks into SAX2 events. Back-end types stay in the .cpp.
#pragma once

#include "tovra/util/MemoryManager.hpp"

#include <exception>
#include <memory>
#include <string>

namespace tovra {
class ContentHandler;
class DTDHandler;
class DeclHandler;
class EntityResolver;
class ErrorHandler;
class InputSource;
class LexicalHandler;
class XMLEntityResolver;
} // namespace tovra

namespace tovra::detail {

class XmlParseDriver {
public:
  enum class Validation { Never, Always, Auto };

  explicit XmlParseDriver(MemoryManager *manager);
  ~XmlParseDriver();
  XmlParseDriver(const XmlParseDriver &) = delete;
  XmlParseDriver &operator=(const XmlParseDriver &) = delete;

  // Handlers (borrowed).
  ContentHandler *content = nullptr;
  DTDHandler *dtd = nullptr;
  LexicalHandler *lexical = nullptr;
  DeclHandler *decl = nullptr;
  ErrorHandler *errors = nullptr;
  EntityResolver *resolver = nullptr;
  XMLEntityResolver *xmlResolver = nullptr;

  // Settings, read at the start of each parse.
  bool namespaces = true;
  bool namespacePrefixes = false;
  Validation validation = Validation::Never;
  bool schema = true;
  bool loadExternalDTD = true;
  /// Off: nothing outside the document is read (DTD subset, entities, schemas).
  bool loadExternalEntities = true;
  bool exitOnFirstFatal = true;
  std::u16string schemaLocation;
  std::u16string noNamespaceSchemaLocation;

  /// Runs a whole parse; throws what the parse ended with.
  void parse(const InputSource &source);
  bool isParsing() const;
  XMLSize_t errorCount() const;
  MemoryManager *manager() const { return fManager; }

  struct State;

private:
  MemoryManager *fManager;
  std::unique_ptr<State> fState;
};

/// Process-wide hooks into the back end, installed by the first Initialize and
/// removed by the last Terminate.
void installBackendHooks();
void removeBackendHooks();

} // namespace tovra::detail
