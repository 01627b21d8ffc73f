// The compiled stylesheet: the root module and the stylesheet-wide tables.
#pragma once

#include "kestro/dom/KestroNode.hpp"
#include "kestro/stylesheet/Stylesheet.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/XPath.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestro {

class ElemDecimalFormat;
class ElemTemplateElement;
class KestroDecimalFormatSymbols;
class FormatterListener;
class KestroQName;
class KestroText;
class StylesheetConstructionContext;
class StylesheetExecutionContext;
class StylesheetExecutionContextDefault;
class XSLTResultTarget;

/// The compiled form of a whole stylesheet: the root module, every imported module,
/// and what is settled across them once reading is done: import precedences, the
/// template tables by mode and by node kind and name, named templates, attribute
/// sets, global variables, whitespace-stripping rules, namespace aliases and the
/// merged xsl:output.
///
/// Compile once, run many: after postConstruction the root and everything under it
/// is read-only. process() runs a transform whose state lives in the execution
/// context, so two transforms with one root give the same result.
///
/// Template choice: every alternative of every match pattern is filed at compile
/// time under its mode and the node kind (and, for elements, attributes and
/// processing instructions, the name) it can match, in order of import precedence,
/// priority and position. A node is only tested against the entries filed under its
/// own name and under its kind's wildcard.
class StylesheetRoot : public Stylesheet {
public:
  /// The merged xsl:output settings; each `has…` tells whether any module set it.
  struct OutputSettings {
    KestroDOMString method;
    bool hasMethod = false;
    KestroDOMString version;
    KestroDOMString encoding;
    KestroDOMString mediaType;
    KestroDOMString doctypeSystem;
    KestroDOMString doctypePublic;
    KestroDOMString standalone;
    bool indent = false;
    bool hasIndent = false;
    bool omitXMLDeclaration = false;
    /// The library's own settings (attributes in its extension namespace).
    int indentAmount = -1;
    bool useURLEscaping = true;
    bool omitMetaTag = false;
    /// Expanded names, namespace + '\x1' + local name.
    std::vector<std::u16string> cdataSectionElements;
  };

  StylesheetRoot(const KestroDOMString &baseIdentifier, StylesheetConstructionContext &context);
  ~StylesheetRoot() override;

  /// Settles the stylesheet-wide tables and post-constructs every element.
  void postConstruction(StylesheetConstructionContext &constructionContext);

  /// Runs the stylesheet over `sourceTree` and writes the result to `resultTarget`.
  void process(KestroNode *sourceTree, XSLTResultTarget &resultTarget,
               StylesheetExecutionContext &executionContext) const;

  // --- modules ---------------------------------------------------------------------------
  void addModule(Stylesheet *module) { m_modules.push_back(module); }
  /// Documents being imported now, for import cycles (resolved, normalised URLs).
  std::vector<KestroDOMString> &getImportStack() { return m_importStack; }
  /// The module made for a literal-result-element stylesheet's single template.
  void setWrapperless(bool value) { m_wrapperless = value; }
  bool isWrapperless() const { return m_wrapperless; }

  // --- xsl:output ---------------------------------------------------------------------------
  OutputSettings &getOutputSettings() { return m_output; }
  const OutputSettings &getOutputSettings() const { return m_output; }
  bool isCDATASectionElementName(const KestroDOMString &uri, const KestroDOMString &local) const;
  bool hasCDATASectionElements() const { return !m_output.cdataSectionElements.empty(); }
  /// The method named by xsl:output, or empty.
  const KestroDOMString &getOutputMethod() const { return m_output.method; }
  /// The indentation of an HTML result when xsl:output does not say.
  bool getHTMLOutputIndent() const { return m_output.hasIndent ? m_output.indent : true; }

  // --- templates ------------------------------------------------------------------------------
  /// The best template for `node` in `mode`; with `importsOf`, only among the modules
  /// imported into that one (xsl:apply-imports). Null when none matches.
  const ElemTemplate *findTemplate(StylesheetExecutionContext &executionContext, KestroNode &node,
                                   const KestroQName *mode,
                                   const Stylesheet *importsOf = nullptr) const;
  /// What the rules of one mode decide for the commonest nodes without matching: a list
  /// of nodes asks once instead of once a node.
  struct RuleShortcuts {
    /// No rule of the mode can match a text node: text gets the built-in rule.
    bool builtInText = false;
    /// The one rule of the mode for elements, when it matches every element; else null.
    const ElemTemplate *everyElement = nullptr;
  };
  const ElemTemplate *findNamedTemplate(const KestroQName &name) const;
  const std::vector<ElemTemplate *> &getAllTemplates() const { return m_allTemplates; }

  // --- attribute sets, globals, whitespace, aliases -------------------------------------------
  /// The attribute sets named `name`, lowest precedence first; null when none.
  const std::vector<const ElemAttributeSet *> *getAttributeSets(const KestroQName &name) const;
  /// The globals in force (one per expanded name, the highest precedence).
  const std::vector<const ElemVariable *> &getGlobalVariables() const { return m_globals; }
  bool hasPreserveOrStripSpaceConditions() const { return !m_whitespaceRules.empty(); }
  bool shouldStripSourceNode(const KestroText &textNode) const;
  /// Records an xsl:strip-space or xsl:preserve-space name test of `module`.
  void addWhitespaceRule(std::unique_ptr<XPath::NodeTester> tester, bool strip,
                         const Stylesheet &module);
  /// Records xsl:namespace-alias of `module`; the alias of the highest precedence wins
  /// (among equals, the last one).
  void setNamespaceAlias(const KestroDOMString &stylesheetURI, const KestroDOMString &resultPrefix,
                         const KestroDOMString &resultURI, const Stylesheet &module);
  /// Records one attribute of an xsl:output of `module`; merged by precedence when the
  /// stylesheet is complete (cdata-section-elements accumulate).
  void addOutputAttribute(const KestroDOMString &name, const KestroDOMString &value,
                          const Stylesheet &module);
  /// Records a cdata-section-elements name (expanded).
  void addCDATASectionElement(const KestroDOMString &uri, const KestroDOMString &local);
  /// The result (prefix, URI) for `uri`, or null when it has no alias.
  const std::pair<KestroDOMString, KestroDOMString> *
  getNamespaceAlias(const KestroDOMString &uri) const;
  /// Counts the elements that carry per-module state in the execution context.
  std::size_t getElemNumberCount() const { return m_elemNumberCount; }
  void incrementElemNumberCount() { ++m_elemNumberCount; }

  const KestroQName &getEmptyMode() const { return m_emptyMode; }

  /// The symbols of the decimal format named `name` (the empty name for the default
  /// one); null when the stylesheet declares none of that name.
  const KestroDecimalFormatSymbols *getDecimalFormatSymbols(const KestroQName &name) const;

  static std::u16string expandedKey(const KestroDOMString &uri, const KestroDOMString &local);
  static std::u16string expandedKey(const KestroQName &name);

private:
  struct MatchEntry {
    const ElemTemplate *tmpl;
    double priority;
    bool explicitPriority;
    int precedence;
    std::size_t position;
    /// The one alternative of the pattern that can match the nodes this entry is filed
    /// for, when the others name other nodes; -1 when the whole pattern is tried.
    int alternative;
    /// When that alternative's score follows from the node's kind alone.
    XPath::eQuickMatch quick;
  };
  using EntryList = std::vector<MatchEntry>;
  /// Keyed by views of the table's own copies of the names, so that a node's name is
  /// looked up without building a string.
  using NameMap = std::unordered_map<std::u16string_view, EntryList>;
  /// The lengths and first units (each modulo 64) of the names of a map: most nodes'
  /// names are in no map, and two bit tests tell so without hashing the name.
  struct NameFilter {
    std::uint64_t lengths = 0;
    std::uint64_t firsts = 0;
    void add(std::u16string_view name);
    bool mayHold(const KestroDOMString &name) const {
      const std::size_t length = name.length();
      const unsigned first = length == 0 ? 0U : static_cast<unsigned>(name.c_str()[0]);
      return ((lengths >> (length & 63U)) & (firsts >> (first & 63U)) & 1U) != 0;
    }
  };

public:
  /// The rules of one mode, filed by the kind and name of the nodes they can match.
  struct ModeTable {
    std::deque<std::u16string> names;
    NameMap elementsByName;
    NameFilter elementNames;
    NameFilter attributeNames;
    EntryList anyElement;
    NameMap attributesByName;
    EntryList anyAttribute;
    NameMap piByName;
    EntryList anyPI;
    EntryList text;
    EntryList comment;
    EntryList root;
    RuleShortcuts shortcuts;
  };
  /// The rules of `mode`; null when it has none. A list of nodes looks it up once.
  const ModeTable *findModeTable(const KestroQName *mode) const;
  /// The best template of `table` for `node`, which is of kind `type` (findTemplate
  /// without imports, the mode's rules in hand).
  const ElemTemplate *findTemplateIn(const ModeTable &table,
                                     StylesheetExecutionContext &executionContext,
                                     KestroNode &node, KestroNode::NodeType type) const;

private:
  struct WhitespaceRule {
    std::unique_ptr<XPath::NodeTester> tester;
    bool strip;
    const Stylesheet *module;
    std::size_t position;
  };
  struct AliasDecl {
    KestroDOMString stylesheetURI;
    std::pair<KestroDOMString, KestroDOMString> result;
    const Stylesheet *module;
  };
  struct OutputDecl {
    KestroDOMString name;
    KestroDOMString value;
    const Stylesheet *module;
  };

  void assignPrecedences(Stylesheet &module, int &next);
  void fileTemplate(StylesheetConstructionContext &constructionContext, ElemTemplate &tmpl,
                    std::size_t position);
  static void sortEntries(EntryList &list);
  static void fileByName(ModeTable &table, NameMap &map, const KestroDOMChar *name,
                         const MatchEntry &entry);
  /// The lists of `table` holding the rules that may match `node`, of kind `type`;
  /// false when no rule can match a node of that kind.
  static bool findCandidates(const ModeTable &table, const KestroNode &node,
                             KestroNode::NodeType type, const EntryList *&first,
                             const EntryList *&second);
  const ElemTemplate *chooseAmong(StylesheetExecutionContext &executionContext, KestroNode &node,
                                  const EntryList *first, const EntryList *second) const;
  const ElemTemplate *chooseFrom(StylesheetExecutionContext &executionContext, KestroNode &node,
                                 const EntryList *first, const EntryList *second,
                                 const Stylesheet *importsOf) const;

  std::vector<Stylesheet *> m_modules;
  std::vector<KestroDOMString> m_importStack;
  bool m_wrapperless = false;
  OutputSettings m_output;
  std::map<std::u16string, ModeTable> m_modeTables;
  /// The table of the unnamed mode, found without building a key.
  const ModeTable *m_defaultModeTable = nullptr;
  std::unordered_map<std::u16string, const ElemTemplate *> m_namedTemplates;
  std::vector<ElemTemplate *> m_allTemplates;
  std::unordered_map<std::u16string, std::vector<const ElemAttributeSet *>> m_attributeSets;
  std::vector<const ElemVariable *> m_globals;
  std::vector<WhitespaceRule> m_whitespaceRules;
  /// The first rule (an index into m_whitespaceRules) naming each element name exactly,
  /// and the rules with a wildcard in order, so that a text node's parent is checked
  /// against a few rules instead of all.
  std::unordered_map<std::u16string, std::size_t> m_whitespaceRuleByName;
  std::vector<std::size_t> m_whitespaceWildcardRules;
  std::vector<AliasDecl> m_aliasDecls;
  std::unordered_map<std::u16string, std::pair<KestroDOMString, KestroDOMString>> m_aliases;
  std::vector<OutputDecl> m_outputDecls;
  std::unordered_map<std::u16string, const ElemDecimalFormat *> m_decimalFormats;
  KestroQNameByValue m_emptyMode;
  std::size_t m_elemNumberCount = 0;
};

} // namespace kestro
