// One stylesheet module: the root module or an imported one.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

#include <vector>

namespace kestro {

class ElemAttributeSet;
class ElemDecimalFormat;
class ElemKey;
class ElemTemplate;
class ElemVariable;
class NamespacesHandler;
class StylesheetRoot;

/// A module of a compiled stylesheet: what one xsl:stylesheet element and the
/// modules it includes declare. Included modules are merged into the including one
/// (same import precedence); each xsl:import makes a module of its own. The root
/// settles precedences and the stylesheet-wide tables once everything is read.
///
/// As a prefix resolver a module answers from the namespaces declared on its
/// xsl:stylesheet element.
class Stylesheet : public PrefixResolver {
public:
  Stylesheet(StylesheetRoot &root, const KestroDOMString &baseIdentifier);
  ~Stylesheet() override;

  Stylesheet(const Stylesheet &) = delete;
  Stylesheet &operator=(const Stylesheet &) = delete;

  StylesheetRoot &getStylesheetRoot() const { return m_root; }
  const KestroDOMString &getBaseIdentifier() const { return m_baseIdentifier; }

  double getXSLTVerDeclared() const { return m_version; }
  void setXSLTVerDeclared(double version) { m_version = version; }
  bool isForwardsCompatible() const { return m_version > 1.0; }

  const NamespacesHandler *getNamespacesHandler() const { return m_namespaces; }
  void setNamespacesHandler(const NamespacesHandler *namespaces) { m_namespaces = namespaces; }
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString &getURI() const override { return m_baseIdentifier; }

  /// Import precedence: larger wins. Imported modules of this one, with all theirs,
  /// hold the precedences from getMinImportPrecedence() up to one below this one's.
  int getImportPrecedence() const { return m_importPrecedence; }
  int getMinImportPrecedence() const { return m_minImportPrecedence; }
  void setImportPrecedence(int precedence, int minimum) {
    m_importPrecedence = precedence;
    m_minImportPrecedence = minimum;
  }

  void addImport(Stylesheet *module) { m_imports.push_back(module); }
  const std::vector<Stylesheet *> &getImports() const { return m_imports; }

  void addTemplate(ElemTemplate *tmpl) { m_templates.push_back(tmpl); }
  const std::vector<ElemTemplate *> &getTemplates() const { return m_templates; }
  void setTopLevelVariable(ElemVariable *variable) { m_variables.push_back(variable); }
  const std::vector<ElemVariable *> &getTopLevelVariables() const { return m_variables; }
  void addAttributeSet(ElemAttributeSet *set) { m_attributeSets.push_back(set); }
  const std::vector<ElemAttributeSet *> &getAttributeSets() const { return m_attributeSets; }
  void addKey(ElemKey *key) { m_keys.push_back(key); }
  const std::vector<ElemKey *> &getKeys() const { return m_keys; }
  void addDecimalFormat(ElemDecimalFormat *format) { m_decimalFormats.push_back(format); }
  const std::vector<ElemDecimalFormat *> &getDecimalFormats() const { return m_decimalFormats; }

  /// Stylesheet documents whose reading is under way, for include cycles.
  std::vector<KestroDOMString> &getIncludeStack() { return m_includeStack; }

private:
  StylesheetRoot &m_root;
  KestroDOMString m_baseIdentifier;
  double m_version = 1.0;
  const NamespacesHandler *m_namespaces = nullptr;
  int m_importPrecedence = 0;
  int m_minImportPrecedence = 0;
  std::vector<Stylesheet *> m_imports;
  std::vector<ElemTemplate *> m_templates;
  std::vector<ElemVariable *> m_variables;
  std::vector<ElemAttributeSet *> m_attributeSets;
  std::vector<ElemKey *> m_keys;
  std::vector<ElemDecimalFormat *> m_decimalFormats;
  std::vector<KestroDOMString> m_includeStack;
};

} // namespace kestro
