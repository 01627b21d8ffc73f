/*
 * Ranks the templates of a stylesheet and its imports, picks one for a node, decides which
 * white-space text to drop, and runs the transform into a serializer. While the stylesheet is
 * being read, declarations are merely recorded with their module, because import precedence is not
 * known yet. postConstruction then numbers the modules, settles competing declarations and files
 * templates by mode and node kind into sorted lists. The lookups during a transform read those
 * tables through const methods, so postConstruction has to come before findTemplate,
 * shouldStripSourceNode and process.
 */
#include "kestro/stylesheet/StylesheetRoot.hpp"

#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/FormatterToText.hpp"
#include "kestro/serializer/KestroFStreamOutputStream.hpp"
#include "kestro/serializer/KestroFileOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemApplyTemplates.hpp"
#include "kestro/stylesheet/ElemAttributeSet.hpp"
#include "kestro/stylesheet/ElemDecimalFormat.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/ElemVariable.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XPath.hpp"

#include <algorithm>
#include <cmath>

namespace kestro {

namespace {

// Priorities compare with NaN (a priority that was not a number) below everything.
bool priorityLess(double lhs, double rhs) {
  // Plain < is false whenever NaN takes part, which would make NaN equal to every number and break
  // the strict weak ordering std::stable_sort requires. Here NaN against 0.5 is less, 0.5 against
  // NaN is not, and NaN against NaN is not less either way.
  if (std::isnan(lhs)) {
    return !std::isnan(rhs);
  }
  if (std::isnan(rhs)) {
    return false;
  }
  return lhs < rhs;
}

// NaN == NaN is false in C++, so without the first test two entries with NaN priorities would
// count as different, and the sort would never get to its tie-break on position.
bool priorityEqual(double lhs, double rhs) {
  return (std::isnan(lhs) && std::isnan(rhs)) || lhs == rhs;
}

// The key of an expanded name for a lookup during a transform, built in a buffer of
// the thread's own: the run-time lookups (a mode, a white-space rule) come once per
// node and would otherwise allocate a key each. Valid until the next call.
const std::u16string &lookupKey(const KestroDOMString &uri, const KestroDOMString &local) {
  // The layout has to stay the same as in StylesheetRoot::expandedKey, which builds the keys
  // stored in the maps. A caller uses the reference at once in a find(); holding it across a
  // second call would show the second name instead.
  thread_local std::u16string t_key;
  t_key.assign(uri.c_str(), uri.length());
  t_key.push_back(u'\x1');
  t_key.append(local.c_str(), local.length());
  return t_key;
}

// The xml:space attribute among `attributes`, by namespace and local name or, in a
// tree built without namespaces, by its qualified name.
const KestroNode *xmlSpaceAttribute(const KestroNamedNodeMap &attributes) {
  // The qualified name is tried only after the whole list has failed by namespace, so a properly
  // namespaced attribute wins wherever it stands in the list.
  static const KestroDOMChar s_space[] = u"space";
  const KestroDOMString &xmlNamespace = KestroQName::getXMLNamespaceURI();
  const KestroNamedNodeMap::size_type count = attributes.getLength();
  for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
    const KestroNode *attribute = attributes.item(i);
    if (attribute->getNamespaceURI() != xmlNamespace) {
      continue;
    }
    const KestroDOMString &local = attribute->getLocalName();
    // An attribute may carry the namespace yet have an empty local name; its node name is compared
    // instead.
    if ((local.empty() ? attribute->getNodeName() : local) == s_space) {
      return attribute;
    }
  }
  for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
    const KestroNode *attribute = attributes.item(i);
    if (attribute->getNodeName() == Constants::ATTRNAME_XMLSPACE) {
      return attribute;
    }
  }
  return nullptr;
}

} // namespace

// The root is its own first module, so the loops over m_modules in postConstruction handle its
// templates, variables and attribute sets together with those of other modules.
StylesheetRoot::StylesheetRoot(const KestroDOMString &baseIdentifier,
                               StylesheetConstructionContext &context)
    : Stylesheet(*this, baseIdentifier), m_emptyMode(context.getMemoryManager()) {
  m_modules.push_back(this);
}

StylesheetRoot::~StylesheetRoot() = default;

// U+0001 is not a legal XML 1.0 character, so it cannot occur in either part, and two different
// names cannot give one key. Without it the pairs "ab" + "c" and "a" + "bc" would both become
// "abc". A name in no namespace starts with the separator.
std::u16string StylesheetRoot::expandedKey(const KestroDOMString &uri,
                                           const KestroDOMString &local) {
  std::u16string key;
  key.reserve(uri.length() + 1 + local.length());
  key.append(uri.c_str(), uri.length());
  key.push_back(u'\x1');
  key.append(local.c_str(), local.length());
  return key;
}

std::u16string StylesheetRoot::expandedKey(const KestroQName &name) {
  return expandedKey(name.getNamespace(), name.getLocalPart());
}

// Takes ownership of the tester. The size of the list before the insertion serves as the rule's
// position, 0 for the first, and later breaks ties in favour of the later declaration. The module
// is stored instead of its precedence, which assignPrecedences sets only in postConstruction.
void StylesheetRoot::addWhitespaceRule(std::unique_ptr<XPath::NodeTester> tester, bool strip,
                                       const Stylesheet &module) {
  m_whitespaceRules.push_back(
      WhitespaceRule{std::move(tester), strip, &module, m_whitespaceRules.size()});
}

// Nothing is decided here: getNamespaceAlias reads m_aliases, which postConstruction fills from
// these records once the modules can be compared.
void StylesheetRoot::setNamespaceAlias(const KestroDOMString &stylesheetURI,
                                       const KestroDOMString &resultPrefix,
                                       const KestroDOMString &resultURI, const Stylesheet &module) {
  m_aliasDecls.push_back(AliasDecl{stylesheetURI, {resultPrefix, resultURI}, &module});
}

void StylesheetRoot::addOutputAttribute(const KestroDOMString &name, const KestroDOMString &value,
                                        const Stylesheet &module) {
  m_outputDecls.push_back(OutputDecl{name, value, &module});
}

// Unlike the other output settings these names go straight into m_output without a module, so
// declarations from different modules add up instead of overriding each other. A name given twice
// is kept once.
void StylesheetRoot::addCDATASectionElement(const KestroDOMString &uri,
                                            const KestroDOMString &local) {
  const std::u16string key = expandedKey(uri, local);
  if (std::find(m_output.cdataSectionElements.begin(), m_output.cdataSectionElements.end(), key) ==
      m_output.cdataSectionElements.end()) {
    m_output.cdataSectionElements.push_back(key);
  }
}

// Null means the URI has no alias and stands as it is. The key is the bare URI, not an expanded
// name, and the pointer is into m_aliases, so it lasts only as long as that map entry.
const std::pair<KestroDOMString, KestroDOMString> *
StylesheetRoot::getNamespaceAlias(const KestroDOMString &uri) const {
  if (m_aliases.empty()) {
    return nullptr;
  }
  const auto found = m_aliases.find(std::u16string(uri.c_str(), uri.length()));
  return found == m_aliases.end() ? nullptr : &found->second;
}

bool StylesheetRoot::isCDATASectionElementName(const KestroDOMString &uri,
                                               const KestroDOMString &local) const {
  const std::u16string key = expandedKey(uri, local);
  return std::find(m_output.cdataSectionElements.begin(), m_output.cdataSectionElements.end(),
                   key) != m_output.cdataSectionElements.end();
}

const KestroDecimalFormatSymbols *
StylesheetRoot::getDecimalFormatSymbols(const KestroQName &name) const {
  const auto found = m_decimalFormats.find(expandedKey(name));
  return found == m_decimalFormats.end() ? nullptr : &found->second->getSymbols();
}

const ElemTemplate *StylesheetRoot::findNamedTemplate(const KestroQName &name) const {
  const auto found = m_namedTemplates.find(expandedKey(name));
  return found == m_namedTemplates.end() ? nullptr : found->second;
}

// Returns every set declared under the name, not one winner, ordered from lowest to highest import
// precedence once postConstruction has run. Null means no set has that name.
const std::vector<const ElemAttributeSet *> *
StylesheetRoot::getAttributeSets(const KestroQName &name) const {
  const auto found = m_attributeSets.find(expandedKey(name));
  return found == m_attributeSets.end() ? nullptr : &found->second;
}

// Numbers the import tree depth first, imports before their importer, so a module ranks above
// everything it imports. If the root imports A and then B, and B imports C, the precedences are A
// 0, C 1, B 2 and root 3. The minimum is the counter on entry, so for B the range from 1 up to but
// not including 2 holds exactly its imported modules; chooseFrom relies on this.
void StylesheetRoot::assignPrecedences(Stylesheet &module, int &next) {
  const int minimum = next;
  for (Stylesheet *imported : module.getImports()) {
    assignPrecedences(*imported, next);
  }
  module.setImportPrecedence(next++, minimum);
}

// Puts the strongest candidate first: higher precedence, then higher priority, then later
// position. chooseFrom merges two such lists with the same comparison and stops early on the
// strength of it, so a change here has to be made there as well.
void StylesheetRoot::sortEntries(EntryList &list) {
  std::stable_sort(list.begin(), list.end(), [](const MatchEntry &lhs, const MatchEntry &rhs) {
    if (lhs.precedence != rhs.precedence) {
      return lhs.precedence > rhs.precedence;
    }
    if (!priorityEqual(lhs.priority, rhs.priority)) {
      return priorityLess(rhs.priority, lhs.priority);
    }
    return lhs.position > rhs.position;
  });
}

// Sets one bit for the name's length and one for its first character, both taken modulo 64 so the
// shift stays in range. For "para" these are bit 4 and, as 'p' is 112, bit 48. Bits are only ever
// added, so a clash, such as lengths 4 and 68, costs a needless map lookup but cannot hide a name
// that was filed.
void StylesheetRoot::NameFilter::add(std::u16string_view name) {
  const std::size_t length = name.length();
  const unsigned first = length == 0 ? 0U : static_cast<unsigned>(name[0]);
  lengths |= std::uint64_t{1} << (length & 63U);
  firsts |= std::uint64_t{1} << (first & 63U);
}

// The map's keys are views into the strings held in table.names, so those strings must not move or
// be freed while the map is in use. A new name is therefore copied there first and the key is made
// from the copy, not from the pattern's own buffer.
void StylesheetRoot::fileByName(ModeTable &table, NameMap &map, const KestroDOMChar *name,
                                const MatchEntry &entry) {
  const std::u16string_view key(name);
  auto found = map.find(key);
  if (found == map.end()) {
    table.names.emplace_back(key);
    found = map.emplace(std::u16string_view(table.names.back()), EntryList()).first;
  }
  found->second.push_back(entry);
}

// Splits the match pattern into its targets and files one entry per target in the lists for the
// node kinds it could match. Filing merely narrows the search; the pattern is still tested against
// the node when a template is chosen. A template without a pattern, reachable by name alone, is
// not filed. Precedences must already be assigned, because they are copied into the entries.
void StylesheetRoot::fileTemplate(StylesheetConstructionContext &, ElemTemplate &tmpl,
                                  std::size_t position) {
  const XPath *pattern = tmpl.getMatchPattern();
  if (pattern == nullptr) {
    return;
  }
  ModeTable &table = m_modeTables[expandedKey(tmpl.getMode())];
  XPath::TargetDataVectorType targets;
  pattern->getTargetData(targets);
  const int precedence = tmpl.getStylesheet().getImportPrecedence();
  // An alternative that names an element or attribute is tried alone when every other
  // alternative names another node of its own: those cannot match what this one can
  // (id|firstname|lastname tries one name, not three).
  const auto isPlainName = [](const XPath::TargetData &target) {
    const KestroDOMChar *name = target.getString();
    return name != nullptr &&
           (target.getTargetType() == XPath::targetElement ||
            target.getTargetType() == XPath::targetAttribute) &&
           !StylesheetText::equals(name, XPath::PSEUDONAME_ANY) &&
           !StylesheetText::equals(name, XPath::PSEUDONAME_ROOT) &&
           !StylesheetText::equals(name, XPath::PSEUDONAME_TEXT) &&
           !StylesheetText::equals(name, XPath::PSEUDONAME_COMMENT) &&
           !StylesheetText::equals(name, XPath::PSEUDONAME_PI) &&
           !StylesheetText::equals(name, XPath::PSEUDONAME_NODE);
  };
  // Gives the index of the alternative that may be tested alone, or -1 if the whole pattern has to
  // be scored. In a|b and in a|@a each qualifies, since the names or the kinds differ. In a|*
  // neither does, because * also matches an a, and in a|a[1] both name the same element.
  const auto aloneFor = [&](std::size_t index) {
    const XPath::TargetData &own = targets[index];
    if (!isPlainName(own)) {
      return -1;
    }
    for (std::size_t other = 0; other < targets.size(); ++other) {
      if (other == index) {
        continue;
      }
      const XPath::TargetData &target = targets[other];
      if (!isPlainName(target) ||
          (target.getTargetType() == own.getTargetType() &&
           StylesheetText::equals(target.getString(), own.getString()))) {
        return -1;
      }
    }
    return static_cast<int>(index);
  };
  for (std::size_t index = 0; index < targets.size(); ++index) {
    const XPath::TargetData &target = targets[index];
    // An explicit priority applies to the whole template. Without one, each target brings its own
    // default, so the entries of a single template can rank differently.
    const double priority = tmpl.hasPriority()
                                ? tmpl.getPriority()
                                : XPath::getMatchScoreValue(target.getDefaultPriority());
    // A pattern with one target is its own sole alternative, so index 0 is right even for text()
    // or *, which aloneFor would turn down.
    const int alternative = targets.size() == 1 ? 0 : aloneFor(index);
    // The quick match belongs to a single alternative, so an entry that needs the whole pattern
    // scored has to go without it.
    const MatchEntry entry{&tmpl,
                           priority,
                           tmpl.hasPriority(),
                           precedence,
                           position,
                           alternative,
                           alternative < 0 ? XPath::eQuickNone
                                           : pattern->getQuickMatch(alternative)};
    const KestroDOMChar *name = target.getString();
    const XPath::eTargetType type = target.getTargetType();
    const auto fileEverywhere = [&]() {
      table.anyElement.push_back(entry);
      table.anyAttribute.push_back(entry);
      table.anyPI.push_back(entry);
      table.text.push_back(entry);
      table.comment.push_back(entry);
      table.root.push_back(entry);
    };
    if (name == nullptr || type == XPath::targetAny) {
      // key(), id() and anything not understood may match a node of any kind.
      fileEverywhere();
    } else if (StylesheetText::equals(name, XPath::PSEUDONAME_ROOT)) {
      table.root.push_back(entry);
    } else if (StylesheetText::equals(name, XPath::PSEUDONAME_TEXT)) {
      // A text, comment or processing-instruction test on the attribute axis can match nothing, so
      // such a target is filed nowhere. The same check guards the next two cases.
      if (type != XPath::targetAttribute) {
        table.text.push_back(entry);
      }
    } else if (StylesheetText::equals(name, XPath::PSEUDONAME_COMMENT)) {
      if (type != XPath::targetAttribute) {
        table.comment.push_back(entry);
      }
    } else if (StylesheetText::equals(name, XPath::PSEUDONAME_PI)) {
      if (type != XPath::targetAttribute) {
        // The entry goes in whatever target name the pattern gives, and testing the pattern
        // against the node later settles that.
        table.anyPI.push_back(entry);
      }
    } else if (StylesheetText::equals(name, XPath::PSEUDONAME_NODE)) {
      // node() stands for any child, so it covers elements, processing instructions, text and
      // comments but neither the root nor attributes; @node() covers attributes alone.
      if (type == XPath::targetAttribute) {
        table.anyAttribute.push_back(entry);
      } else {
        table.anyElement.push_back(entry);
        table.anyPI.push_back(entry);
        table.text.push_back(entry);
        table.comment.push_back(entry);
      }
    } else if (StylesheetText::equals(name, XPath::PSEUDONAME_ANY)) {
      if (type == XPath::targetAttribute) {
        table.anyAttribute.push_back(entry);
      } else if (type == XPath::targetElement) {
        table.anyElement.push_back(entry);
      } else {
        fileEverywhere();
      }
    } else if (type == XPath::targetAttribute) {
      // Only the name the target supplies is the key here. A namespace is not part of it, so
      // elements with the same local name in different namespaces share a list and the pattern
      // test tells them apart.
      fileByName(table, table.attributesByName, name, entry);
    } else if (type == XPath::targetElement) {
      fileByName(table, table.elementsByName, name, entry);
    } else {
      fileEverywhere();
    }
  }
}

// Turns the recorded declarations into lookup tables, in an order that matters: precedences first,
// since every ranking below reads them, then filing, then sorting, and last the elements' own
// postConstruction. It is meant to run once, because the template, global and mode lists are
// appended to without being cleared, and a second run would file everything twice.
void StylesheetRoot::postConstruction(StylesheetConstructionContext &constructionContext) {
  int next = 0;
  assignPrecedences(*this, next);

  // Namespace aliases: the highest precedence wins, the last one among equals.
  std::stable_sort(m_aliasDecls.begin(), m_aliasDecls.end(),
                   [](const AliasDecl &lhs, const AliasDecl &rhs) {
                     return lhs.module->getImportPrecedence() < rhs.module->getImportPrecedence();
                   });
  for (const AliasDecl &decl : m_aliasDecls) {
    // Ascending order plus overwriting does the choosing: a later assignment comes from a module
    // of equal or higher precedence, and the stable sort keeps equals in the order they were
    // declared.
    m_aliases[std::u16string(decl.stylesheetURI.c_str(), decl.stylesheetURI.length())] =
        decl.result;
  }

  // xsl:output: attributes of higher precedence override lower ones.
  std::stable_sort(m_outputDecls.begin(), m_outputDecls.end(),
                   [](const OutputDecl &lhs, const OutputDecl &rhs) {
                     return lhs.module->getImportPrecedence() < rhs.module->getImportPrecedence();
                   });
  for (const OutputDecl &decl : m_outputDecls) {
    // Each attribute is overridden separately. If an imported module sets method and encoding and
    // its importer sets only encoding, the imported method survives. A name not listed below has
    // no effect.
    const KestroDOMString &name = decl.name;
    if (name == Constants::ATTRNAME_OUTPUT_METHOD) {
      m_output.method = decl.value;
      m_output.hasMethod = true;
    } else if (name == Constants::ATTRNAME_OUTPUT_VERSION) {
      m_output.version = decl.value;
    } else if (name == Constants::ATTRNAME_OUTPUT_ENCODING) {
      m_output.encoding = decl.value;
    } else if (name == Constants::ATTRNAME_OUTPUT_MEDIATYPE) {
      m_output.mediaType = decl.value;
    } else if (name == Constants::ATTRNAME_OUTPUT_DOCTYPE_SYSTEM) {
      m_output.doctypeSystem = decl.value;
    } else if (name == Constants::ATTRNAME_OUTPUT_DOCTYPE_PUBLIC) {
      m_output.doctypePublic = decl.value;
    } else if (name == Constants::ATTRNAME_OUTPUT_STANDALONE) {
      m_output.standalone = decl.value;
    } else if (name == Constants::ATTRNAME_OUTPUT_INDENT) {
      // Anything but "yes" counts as no. hasIndent records that the stylesheet spoke at all,
      // because process falls back to a default that depends on the method when it did not.
      m_output.indent = decl.value == Constants::ATTRVAL_YES;
      m_output.hasIndent = true;
    } else if (name == Constants::ATTRNAME_OUTPUT_OMITXMLDECL) {
      m_output.omitXMLDeclaration = decl.value == Constants::ATTRVAL_YES;
    } else if (name == u"use-url-escaping") {
      m_output.useURLEscaping = decl.value == Constants::ATTRVAL_YES;
    } else if (name == u"omit-meta-tag") {
      m_output.omitMetaTag = decl.value == Constants::ATTRVAL_YES;
    } else if (name == u"indent-amount") {
      // A decimal integer; anything else is 0, and so is a negative value.
      const KestroDOMString text = StylesheetText::trim(decl.value);
      long amount = 0;
      bool valid = !text.empty();
      KestroDOMString::size_type i = text.length() > 0 && text[0] == u'-' ? 1 : 0;
      valid = valid && i < text.length();
      // The cap at 100000 keeps the product far from overflow however many digits follow. For
      // "12x" the amount reaches 12, the x clears valid, and the result is 0; a lone "-" is
      // already invalid because no digit follows it.
      for (; valid && i < text.length(); ++i) {
        valid = text[i] >= u'0' && text[i] <= u'9';
        amount = std::min(amount * 10 + (text[i] - u'0'), 100000L);
      }
      m_output.indentAmount = !valid || text[0] == u'-' ? 0 : static_cast<int>(amount);
    }
  }

  // Whitespace rules: by precedence, then the score of the name test, then the
  // later declaration.
  std::stable_sort(m_whitespaceRules.begin(), m_whitespaceRules.end(),
                   [](const WhitespaceRule &lhs, const WhitespaceRule &rhs) {
                     // This order is descending, the reverse of the two sorts above, because
                     // shouldStripSourceNode takes the lowest matching index instead of
                     // overwriting.
                     const int lp = lhs.module->getImportPrecedence();
                     const int rp = rhs.module->getImportPrecedence();
                     if (lp != rp) {
                       return lp > rp;
                     }
                     if (lhs.tester->getScore() != rhs.tester->getScore()) {
                       return lhs.tester->getScore() > rhs.tester->getScore();
                     }
                     return lhs.position > rhs.position;
                   });
  // Both tables hold indexes into m_whitespaceRules, so they are built after the sort, and sorting
  // again would make them wrong. Since emplace leaves an existing key alone, the first and
  // therefore best rule for a name is kept. The wildcard indexes come out ascending, which lets
  // the lookup stop early.
  m_whitespaceRuleByName.clear();
  m_whitespaceWildcardRules.clear();
  for (std::size_t i = 0; i < m_whitespaceRules.size(); ++i) {
    const XPath::NodeTester &tester = *m_whitespaceRules[i].tester;
    if (tester.isAnyNamespace() || tester.isAnyLocalName()) {
      m_whitespaceWildcardRules.push_back(i);
    } else {
      m_whitespaceRuleByName.emplace(expandedKey(tester.getNamespace(), tester.getLocalName()), i);
    }
  }

  // Templates, globals and attribute sets of every module.
  std::size_t position = 0;
  std::unordered_map<std::u16string, const ElemVariable *> globals;
  std::vector<std::u16string> globalOrder;
  std::unordered_map<std::u16string, std::pair<int, double>> seenPatterns;
  for (Stylesheet *module : m_modules) {
    for (ElemTemplate *tmpl : module->getTemplates()) {
      m_allTemplates.push_back(tmpl);
      const int precedence = module->getImportPrecedence();
      if (!tmpl->getNameQName().isEmpty()) {
        const std::u16string key = expandedKey(tmpl->getNameQName());
        // The highest precedence wins whatever order the modules come in. A second template of
        // equal precedence is reported as an error, and one of lower precedence is passed over
        // silently.
        auto found = m_namedTemplates.find(key);
        if (found == m_namedTemplates.end()) {
          m_namedTemplates.emplace(key, tmpl);
        } else if (found->second->getStylesheet().getImportPrecedence() == precedence) {
          KestroDOMString name(constructionContext.getMemoryManager());
          tmpl->getNameQName().format(name);
          constructionContext.error(KestroMessages::DuplicateNamedTemplate_1Param,
                                    tmpl->getLocator(), &name);
        } else if (found->second->getStylesheet().getImportPrecedence() < precedence) {
          found->second = tmpl;
        }
      }
      if (tmpl->getMatchPattern() != nullptr) {
        // The same pattern twice at one precedence and priority in one mode leaves the
        // choice to document order: worth a warning.
        std::u16string key = expandedKey(tmpl->getMode());
        // U+0002 separates the mode from the pattern text as U+0001 does within the mode. Patterns
        // are compared as written, so a|b and b|a are not recognised as the same here.
        key.push_back(u'\x2');
        key.append(tmpl->getMatchPatternText().c_str(), tmpl->getMatchPatternText().length());
        const double priority = tmpl->hasPriority() ? tmpl->getPriority() : 0.0;
        const auto seen = seenPatterns.find(key);
        if (seen != seenPatterns.end() && seen->second.first == precedence &&
            priorityEqual(seen->second.second, priority)) {
          constructionContext.warn(KestroMessages::AmbiguousTemplateMatch, tmpl->getLocator());
        }
        // Keeps just the latest precedence and priority for a pattern, so the next template with
        // this key is compared with this one.
        seenPatterns[key] = {precedence, priority};
        fileTemplate(constructionContext, *tmpl, position);
      }
      // Counts templates without a pattern too and runs on across modules, so a position is unique
      // to a template and a higher one means later in module order.
      ++position;
    }
    for (ElemVariable *variable : module->getTopLevelVariables()) {
      const std::u16string key = expandedKey(variable->getNameQName());
      auto found = globals.find(key);
      // The first sighting of a name fixes its place in globalOrder, and a declaration of higher
      // precedence found later takes over that place. If x and y are seen first and a stronger x
      // follows, m_globals becomes the stronger x, then y.
      if (found == globals.end()) {
        globals.emplace(key, variable);
        globalOrder.push_back(key);
        continue;
      }
      const int existing = found->second->getStylesheet().getImportPrecedence();
      const int precedence = module->getImportPrecedence();
      if (existing == precedence) {
        constructionContext.error(KestroMessages::DuplicateGlobalVariable, variable->getLocator());
      }
      if (existing < precedence) {
        found->second = variable;
      }
    }
    // Sets with the same name are all kept, because they are merged when used instead of one
    // replacing the others.
    for (ElemAttributeSet *set : module->getAttributeSets()) {
      m_attributeSets[expandedKey(set->getNameQName())].push_back(set);
    }
    for (const ElemDecimalFormat *format : module->getDecimalFormats()) {
      const std::u16string key = expandedKey(format->getNameQName());
      auto found = m_decimalFormats.find(key);
      if (found == m_decimalFormats.end()) {
        m_decimalFormats.emplace(key, format);
        continue;
      }
      const int existing = found->second->getStylesheet().getImportPrecedence();
      const int precedence = module->getImportPrecedence();
      // Repeating a decimal format at the same precedence is allowed as long as its symbols are
      // identical; only a differing repeat is an error.
      if (existing == precedence && found->second->getSymbols() != format->getSymbols()) {
        const KestroDOMString what(Constants::ELEMNAME_DECIMALFORMAT_WITH_PREFIX_STRING,
                                   constructionContext.getMemoryManager());
        constructionContext.error(KestroMessages::DuplicateElementDefinition_1Param,
                                  format->getLocator(), &what);
      }
      if (existing < precedence) {
        found->second = format;
      }
    }
  }
  // Walking globalOrder instead of the hash map gives m_globals a repeatable order, since the
  // iteration order of an unordered_map is unspecified.
  for (const std::u16string &key : globalOrder) {
    m_globals.push_back(globals[key]);
  }
  // Ascending precedence, with declaration order kept among equals by the stable sort, lets a
  // reader that applies the sets in turn have the stronger ones override.
  for (auto &entry : m_attributeSets) {
    std::stable_sort(entry.second.begin(), entry.second.end(),
                     [](const ElemAttributeSet *lhs, const ElemAttributeSet *rhs) {
                       return lhs->getStylesheet().getImportPrecedence() <
                              rhs->getStylesheet().getImportPrecedence();
                     });
  }
  // Sorting waits until every module has been filed. chooseFrom takes it for granted that both of
  // its input lists are in this order, and the name filters need the complete set of names.
  for (auto &modeEntry : m_modeTables) {
    ModeTable &table = modeEntry.second;
    for (auto &list : table.elementsByName) {
      sortEntries(list.second);
      table.elementNames.add(list.first);
    }
    for (auto &list : table.attributesByName) {
      sortEntries(list.second);
      table.attributeNames.add(list.first);
    }
    for (auto &list : table.piByName) {
      sortEntries(list.second);
    }
    sortEntries(table.anyElement);
    sortEntries(table.anyAttribute);
    sortEntries(table.anyPI);
    sortEntries(table.text);
    sortEntries(table.comment);
    sortEntries(table.root);
    // With no text rule in the mode, findCandidates would hand over an empty list for each text
    // node and no template could be found; the flag settles that once for the whole mode.
    table.shortcuts.builtInText = table.text.empty();
    // With no rule filed by name and one for any element whose kind alone decides, that
    // rule is the best one for every element, as findTemplate would rank it.
    if (table.elementsByName.empty() && table.anyElement.size() == 1 &&
        table.anyElement.front().quick == XPath::eQuickAnyElement) {
      table.shortcuts.everyElement = table.anyElement.front().tmpl;
    }
  }

  // The pointer leads into m_modeTables and is taken after the last table has been added. It stays
  // null when no template with a match pattern lacks a mode, and findModeTable then reports that
  // there is no table.
  const auto defaultTable = m_modeTables.find(expandedKey(m_emptyMode));
  m_defaultModeTable = defaultTable == m_modeTables.end() ? nullptr : &defaultTable->second;

  // Every element, now that names across modules are known.
  for (ElemTemplate *tmpl : m_allTemplates) {
    tmpl->postConstruction(constructionContext);
  }
  // Goes through the modules' own variables, not m_globals, so a global overridden by a stronger
  // one is completed as well.
  for (Stylesheet *module : m_modules) {
    for (ElemVariable *variable : module->getTopLevelVariables()) {
      variable->postConstruction(constructionContext);
    }
    for (ElemAttributeSet *set : module->getAttributeSets()) {
      set->postConstruction(constructionContext);
    }
  }
  // Comes last because the postConstruction calls above are still given the construction context.
  constructionContext.releaseConstructionCaches();
}

// Merges the by-name and the any-name list into one descending sequence and tests patterns until
// no remaining entry can win. Either list may be null. With importsOf set, only templates from the
// modules that it imports, directly or indirectly, take part. Null is returned when nothing
// matches.
const ElemTemplate *StylesheetRoot::chooseFrom(StylesheetExecutionContext &executionContext,
                                               KestroNode &node, const EntryList *first,
                                               const EntryList *second,
                                               const Stylesheet *importsOf) const {
  static const EntryList s_empty;
  const EntryList &a = first == nullptr ? s_empty : *first;
  const EntryList &b = second == nullptr ? s_empty : *second;
  // Uses the cheapest test the entry allows: the quick match, then a single alternative, and the
  // full pattern only when fileTemplate found that the alternatives overlap.
  const auto scoreOf = [&](const MatchEntry &entry) {
    const XPath *pattern = entry.tmpl->getMatchPattern();
    return entry.quick != XPath::eQuickNone
               ? XPath::getQuickMatchScore(entry.quick, node, executionContext)
           : entry.alternative < 0
               ? pattern->getMatchScore(&node, *entry.tmpl, executionContext)
               : pattern->getAlternativeMatchScore(&node, entry.alternative, *entry.tmpl,
                                                   executionContext);
  };
  // Most nodes have no candidate or one (text() or * alone): no ranking to do.
  if (importsOf == nullptr && a.size() + b.size() <= 1) {
    if (a.empty() && b.empty()) {
      return nullptr;
    }
    const MatchEntry &only = a.empty() ? b.front() : a.front();
    // A lone candidate still has to match, for it was filed by kind or name alone and its pattern
    // may carry further conditions.
    return scoreOf(only) == XPath::eMatchScoreNone ? nullptr : only.tmpl;
  }
  std::size_t i = 0;
  std::size_t j = 0;
  const MatchEntry *best = nullptr;
  double bestPriority = 0;
  // Must agree with sortEntries, or the merge would no longer be in descending order and the early
  // break below could skip the right template.
  const auto before = [](const MatchEntry &lhs, const MatchEntry &rhs) {
    if (lhs.precedence != rhs.precedence) {
      return lhs.precedence > rhs.precedence;
    }
    if (!priorityEqual(lhs.priority, rhs.priority)) {
      return priorityLess(rhs.priority, lhs.priority);
    }
    return lhs.position > rhs.position;
  };
  // The lower bound is included and the upper one is not, which shuts out the module itself. In a
  // tree numbered A 0, C 1, B 2, root 3, the bounds for B are 1 and 2, so only templates of C
  // remain.
  const int low = importsOf == nullptr ? 0 : importsOf->getMinImportPrecedence();
  const int high = importsOf == nullptr ? 0 : importsOf->getImportPrecedence();
  bool conflict = false;
  while (i < a.size() || j < b.size()) {
    // Takes from a when b is used up or a's entry ranks strictly higher, otherwise from b, so each
    // entry is visited once.
    const MatchEntry &entry =
        j >= b.size() || (i < a.size() && before(a[i], b[j])) ? a[i++] : b[j++];
    if (importsOf != nullptr && (entry.precedence < low || entry.precedence >= high)) {
      continue;
    }
    if (best != nullptr) {
      // Nothing further down can beat the best match any more.
      if (entry.precedence < best->precedence ||
          (entry.precedence == best->precedence && priorityLess(entry.priority, bestPriority))) {
        break;
      }
      // One template can have several entries for a node: a|* files an a under both its name and
      // any element. Without this check the template could be reported as conflicting with itself.
      if (entry.tmpl == best->tmpl) {
        continue;
      }
    }
    const XPath::eMatchScore score = scoreOf(entry);
    if (score == XPath::eMatchScoreNone) {
      continue;
    }
    // Without an explicit priority the one that counts comes from the score of the actual match,
    // which can differ from the default the entry was sorted by when the whole pattern was scored.
    const double priority =
        entry.explicitPriority ? entry.priority : XPath::getMatchScoreValue(score);
    if (best == nullptr || priorityLess(bestPriority, priority) ||
        (priorityEqual(priority, bestPriority) && entry.precedence == best->precedence &&
         entry.position > best->position)) {
      if (best != nullptr && best->precedence == entry.precedence &&
          priorityEqual(priority, bestPriority)) {
        conflict = true;
      }
      best = &entry;
      bestPriority = priority;
    } else if (entry.precedence == best->precedence && priorityEqual(priority, bestPriority)) {
      // Two para templates of one module without priorities, at positions 1 and 3, show the case:
      // 3 is sorted first and becomes best, then 1 matches with equal priority and sets the flag.
      // The template at 3 is still returned, and the warning names it.
      conflict = true;
    }
  }
  if (conflict) {
    XSLTEngineImpl *engine = executionContext.getXSLTEngine();
    if (engine != nullptr && !engine->getQuietConflictWarnings()) {
      executionContext.warn(KestroMessages::AmbiguousTemplateMatch, best->tmpl);
    }
  }
  return best == nullptr ? nullptr : best->tmpl;
}

// The route for ordinary lookups, without a limit on imports. It settles nodes with no candidate
// or one itself and leaves any ranking to chooseFrom.
const ElemTemplate *StylesheetRoot::chooseAmong(StylesheetExecutionContext &executionContext,
                                                KestroNode &node, const EntryList *first,
                                                const EntryList *second) const {
  // Most nodes have no candidate or one (text() or * alone): no ranking to do.
  const std::size_t count =
      (first == nullptr ? 0 : first->size()) + (second == nullptr ? 0 : second->size());
  if (count > 1) {
    return chooseFrom(executionContext, node, first, second, nullptr);
  }
  if (count == 0) {
    return nullptr;
  }
  // Exactly one entry exists at this point, so if the first list is null or empty, the second is
  // present and holds it.
  const MatchEntry &only = first != nullptr && !first->empty() ? first->front() : second->front();
  const XPath::eMatchScore score =
      only.quick != XPath::eQuickNone
          ? XPath::getQuickMatchScore(only.quick, node, executionContext)
      : only.alternative < 0
          ? only.tmpl->getMatchPattern()->getMatchScore(&node, *only.tmpl, executionContext)
          : only.tmpl->getMatchPattern()->getAlternativeMatchScore(&node, only.alternative,
                                                                  *only.tmpl, executionContext);
  return score == XPath::eMatchScoreNone ? nullptr : only.tmpl;
}

const StylesheetRoot::ModeTable *StylesheetRoot::findModeTable(const KestroQName *mode) const {
  // A name with a namespace has a local part too: the local part alone tells whether
  // this is the unnamed mode.
  if (mode == nullptr || mode->getLocalPart().empty()) {
    return m_defaultModeTable;
  }
  // A named mode without templates gives null and does not fall back to the unnamed mode's table.
  const auto found = m_modeTables.find(lookupKey(mode->getNamespace(), mode->getLocalPart()));
  return found == m_modeTables.end() ? nullptr : &found->second;
}

// Null means that no template matches, whether the mode has no table, the node kind has no list or
// every pattern fails. Lookups limited to imports go directly to chooseFrom, as even a lone
// candidate must pass the precedence range.
const ElemTemplate *StylesheetRoot::findTemplate(StylesheetExecutionContext &executionContext,
                                                 KestroNode &node, const KestroQName *mode,
                                                 const Stylesheet *importsOf) const {
  const ModeTable *table = findModeTable(mode);
  if (table == nullptr) {
    return nullptr;
  }
  if (importsOf == nullptr) {
    return findTemplateIn(*table, executionContext, node, node.getNodeType());
  }
  const EntryList *first = nullptr;
  const EntryList *second = nullptr;
  if (!findCandidates(*table, node, node.getNodeType(), first, second)) {
    return nullptr;
  }
  return chooseFrom(executionContext, node, first, second, importsOf);
}

// Takes the table and the node type as arguments, so a caller that already has them is spared the
// mode lookup.
const ElemTemplate *StylesheetRoot::findTemplateIn(const ModeTable &table,
                                                   StylesheetExecutionContext &executionContext,
                                                   KestroNode &node,
                                                   KestroNode::NodeType type) const {
  const EntryList *first = nullptr;
  const EntryList *second = nullptr;
  if (!findCandidates(table, node, type, first, second)) {
    return nullptr;
  }
  return chooseAmong(executionContext, node, first, second);
}

// Points first and second at the lists worth trying and tests no pattern. For kinds other than
// elements and attributes second is left untouched, so callers must set both to null beforehand.
// False means the kind has no list whatsoever.
bool StylesheetRoot::findCandidates(const ModeTable &table, const KestroNode &node,
                                    KestroNode::NodeType type, const EntryList *&first,
                                    const EntryList *&second) {
  const auto byName = [&node](const NameMap &map,
                              const NameFilter &filter) -> const EntryList * {
    if (map.empty()) {
      return nullptr;
    }
    // Nodes of a tree built without namespaces have no local name, so their node name is used
    // instead.
    const KestroDOMString &local =
        node.getLocalName().empty() ? node.getNodeName() : node.getLocalName();
    // The filter is asked before the name is hashed, since many nodes have names that no rule
    // mentions.
    if (!filter.mayHold(local)) {
      return nullptr;
    }
    const auto found = map.find(std::u16string_view(local.c_str(), local.length()));
    return found == map.end() ? nullptr : &found->second;
  };
  switch (type) {
  case KestroNode::ELEMENT_NODE:
    first = byName(table.elementsByName, table.elementNames);
    second = &table.anyElement;
    return true;
  case KestroNode::ATTRIBUTE_NODE:
    first = byName(table.attributesByName, table.attributeNames);
    second = &table.anyAttribute;
    return true;
  case KestroNode::TEXT_NODE:
  // CDATA sections share the text list, so a text() rule applies to them too.
  case KestroNode::CDATA_SECTION_NODE:
    first = &table.text;
    return true;
  case KestroNode::COMMENT_NODE:
    first = &table.comment;
    return true;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    first = &table.anyPI;
    return true;
  case KestroNode::DOCUMENT_NODE:
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
    first = &table.root;
    return true;
  default:
    return false;
  }
}

// Tests run from cheap to costly, so a stylesheet without rules, or a text with any other
// character in it, returns at once. White space outside an element is kept.
bool StylesheetRoot::shouldStripSourceNode(const KestroText &textNode) const {
  if (m_whitespaceRules.empty()) {
    return false;
  }
  const KestroDOMString &data = textNode.getData();
  if (!StylesheetText::isWhitespace(data)) {
    return false;
  }
  const KestroNode *parent = textNode.getParentNode();
  if (parent == nullptr || parent->getNodeType() != KestroNode::ELEMENT_NODE) {
    return false;
  }
  // The best rule is the earliest in the sorted list that matches: the one naming the
  // element exactly, unless a wildcard rule comes before it.
  const KestroDOMString &local = parent->getLocalName();
  const auto named = m_whitespaceRuleByName.find(
      lookupKey(parent->getNamespaceURI(), local.empty() ? parent->getNodeName() : local));
  // The size of the rule list stands for "no rule", being larger than any index. Suppose a strip
  // rule for * sorted to 0 and a preserve rule for pre to 1: for a pre element best starts at 1,
  // wildcard 0 lies below it and matches, and the text is up for stripping.
  std::size_t best =
      named == m_whitespaceRuleByName.end() ? m_whitespaceRules.size() : named->second;
  for (const std::size_t wildcard : m_whitespaceWildcardRules) {
    if (wildcard >= best) {
      break;
    }
    if ((*m_whitespaceRules[wildcard].tester)(*parent) != XPath::eMatchScoreNone) {
      best = wildcard;
      break;
    }
  }
  // With no matching rule the text is preserved, so stripping needs a rule that asks for it.
  const bool strip = best < m_whitespaceRules.size() && m_whitespaceRules[best].strip;
  if (!strip) {
    return false;
  }
  // xml:space="preserve" on the nearest ancestor that says anything keeps the text.
  for (const KestroNode *element = parent;
       element != nullptr && element->getNodeType() == KestroNode::ELEMENT_NODE;
       element = element->getParentNode()) {
    const KestroNamedNodeMap *attributes = element->getAttributes();
    if (attributes == nullptr) {
      continue;
    }
    const KestroNode *space = xmlSpaceAttribute(*attributes);
    if (space != nullptr) {
      // The nearest element with the attribute decides alone: "preserve" keeps the text and any
      // other value, such as "default", strips it, whatever elements further out say.
      return space->getNodeValue() != Constants::ATTRVAL_PRESERVE;
    }
  }
  // No ancestor element carries xml:space, so the strip rule stands.
  return true;
}

// Sets up the output, runs the templates from the source root and flushes what it opened itself. A
// listener supplied by the host bypasses the serializer along with the xsl:output settings used to
// build it.
void StylesheetRoot::process(KestroNode *sourceTree, XSLTResultTarget &resultTarget,
                             StylesheetExecutionContext &executionContext) const {
  XSLTEngineImpl *engine = executionContext.getXSLTEngine();
  MemoryManager &manager = executionContext.getMemoryManager();
  executionContext.setStylesheetRoot(this);
  executionContext.setRootDocument(sourceTree);

  // The serializer for the target, unless the host gave its own listener.
  std::unique_ptr<KestroOutputStream> stream;
  // Locals are destroyed in reverse order, so the listener goes first, then the writer it writes
  // to, then the stream below. Declaring them in another order would leave one holding a reference
  // to something already gone.
  std::unique_ptr<Writer> ownedWriter;
  std::unique_ptr<FormatterListener> ownedListener;
  FormatterListener *listener = resultTarget.getFormatterListener();
  if (listener == nullptr) {
    Writer *writer = resultTarget.getCharacterStream();
    if (writer == nullptr) {
      // If the host set more than one target, the byte stream comes before the stream handle and
      // the file name is the last resort.
      if (resultTarget.getByteStream() != nullptr) {
        stream = std::make_unique<KestroStdOutputStream>(*resultTarget.getByteStream(), manager);
      } else if (resultTarget.getStream() != nullptr) {
        stream = std::make_unique<KestroFStreamOutputStream>(resultTarget.getStream(), manager);
      } else if (!resultTarget.getFileName().empty()) {
        stream = std::make_unique<KestroFileOutputStream>(resultTarget.getFileName(), manager);
      } else {
        // No stream has been made on this path and the next step dereferences it, so this branch
        // depends on error() not returning.
        engine->error(KestroMessages::NoValidResultTarget, nullptr);
      }
      ownedWriter = std::make_unique<KestroOutputStreamPrintWriter>(*stream);
      writer = ownedWriter.get();
    }
    const KestroDOMString &encoding =
        resultTarget.getEncoding().empty() ? m_output.encoding : resultTarget.getEncoding();
    // The host's amount first, then the stylesheet's; an amount means indenting.
    int indentAmount = executionContext.getIndentAmount();
    // A negative amount means the host set none; 0 is a real choice.
    if (indentAmount < 0) {
      indentAmount = m_output.indentAmount;
    }
    const bool htmlMethod = m_output.method == Constants::ATTRVAL_OUTPUT_METHOD_HTML;
    // An amount from either source turns indenting on even against indent="no". Without one, the
    // stylesheet's indent decides, and if that is absent too, HTML is indented and the other
    // methods are not.
    const bool doIndent = indentAmount >= 0 || (m_output.hasIndent ? m_output.indent : htmlMethod);
    if (m_output.method == Constants::ATTRVAL_OUTPUT_METHOD_HTML) {
      ownedListener = std::make_unique<FormatterToHTML>(
          *writer, encoding, m_output.mediaType, m_output.doctypeSystem, m_output.doctypePublic,
          doIndent, indentAmount < 0 ? 0 : indentAmount,
          executionContext.getEscapeURLsSetting(m_output.useURLEscaping),
          executionContext.getOmitMETATagSetting(m_output.omitMetaTag), manager);
    } else if (m_output.method == Constants::ATTRVAL_OUTPUT_METHOD_TEXT) {
      ownedListener = std::make_unique<FormatterToText>(*writer, encoding, true, true, manager);
    } else {
      // XML output is the fallback for any method that is neither html nor text. The formatters
      // take a plain number, so an unset amount is passed as 0.
      ownedListener.reset(KestroXMLSerializerFactory::create(
          manager, *writer, m_output.version, doIndent, indentAmount < 0 ? 0 : indentAmount,
          encoding, m_output.mediaType, m_output.doctypeSystem, m_output.doctypePublic,
          !m_output.omitXMLDeclaration, m_output.standalone));
    }
    listener = ownedListener.get();
  }
  // A listener that has its own resolver keeps it; otherwise the engine resolves prefixes.
  if (listener->getPrefixResolver() == nullptr) {
    listener->setPrefixResolver(engine);
  }

  // The listener has to be in place before startDocument, which begins the output, and it stays
  // until endDocument has finished it.
  executionContext.beginTransform();
  engine->setFormatterListener(listener);
  executionContext.pushTopLevelVariables(*this);
  engine->startDocument();
  {
    // The source root becomes the current node in a list of one, in the unnamed mode. The scope
    // objects restore the context at the closing brace, so it is back to its former state before
    // endDocument runs.
    MutableNodeRefList rootList(manager);
    rootList.addNode(sourceTree);
    const StylesheetExecutionContext::ContextNodeListScope list(executionContext, rootList);
    const StylesheetExecutionContext::CurrentNodeScope current(executionContext, sourceTree);
    const StylesheetExecutionContext::ModeScope mode(executionContext, &m_emptyMode);
    const ElemWithParam::ParamVectorType noParams;
    ElemApplyTemplates::transformNode(executionContext, nullptr, *sourceTree, &m_emptyMode,
                                      noParams, nullptr);
  }
  engine->endDocument();
  executionContext.endTransform();
  // The listener may belong to this call and is destroyed on return, so the engine must not go on
  // pointing to it.
  engine->setFormatterListener(nullptr);
  // The writer is flushed before the stream, since it passes its buffered text down to it. A
  // writer supplied by the host is not flushed here, because ownedWriter is then empty.
  if (ownedWriter != nullptr) {
    ownedWriter->flush();
  }
  if (stream != nullptr) {
    stream->flush();
  }
}

} // namespace kestro
