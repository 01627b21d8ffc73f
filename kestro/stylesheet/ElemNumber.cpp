#include "kestro/stylesheet/ElemNumber.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/engine/CountersTable.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/KestroNumberFormat.hpp"
#include "kestro/stylesheet/NumberFormatting.hpp"
#include "kestro/stylesheet/NumberFormattingInteger.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"

#include <memory>

namespace kestro {

ElemNumber::ElemNumber(StylesheetConstructionContext &constructionContext,
                       Stylesheet &stylesheet, const AttributeListType &attributes,
                       const Locator *locator, unsigned long id)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_NUMBER, locator,
                          Constants::ELEMNAME_NUMBER_WITH_PREFIX_STRING),
      m_id(id) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMString value(attributes.getValue(i), manager);
    const KestroDOMString attributeName(name, manager);
    if (StylesheetText::equals(name, Constants::ATTRNAME_LEVEL)) {
      if (value == u"single") {
        m_level = eSingle;
      } else if (value == u"multiple") {
        m_level = eMultiple;
      } else if (value == u"any") {
        m_level = eAny;
      } else {
        illegalAttributeValue(constructionContext, name, value.c_str());
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_COUNT)) {
      m_countMatchPattern = constructionContext.createMatchPattern(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_FROM)) {
      m_fromMatchPattern = constructionContext.createMatchPattern(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_VALUE)) {
      m_valueExpr = constructionContext.createXPath(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_FORMAT)) {
      m_format = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_LANG)) {
      m_lang = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_LETTERVALUE)) {
      m_letterValue = constructionContext.createAVT(getLocator(), attributeName, value, *this);
      if (m_letterValue->isSimple() && value != u"alphabetic" && value != u"traditional") {
        constructionContext.error(KestroMessages::LetterValueInvalid, getLocator());
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSEPARATOR)) {
      m_groupingSeparator =
          constructionContext.createAVT(getLocator(), attributeName, value, *this);
      // One character: one unit, or a surrogate pair.
      const bool oneCharacter =
          value.length() == 1 || (value.length() == 2 && KestroUTF16::isHighSurrogate(value[0]) &&
                                  KestroUTF16::isLowSurrogate(value[1]));
      if (m_groupingSeparator->isSimple() && !oneCharacter) {
        constructionContext.error(KestroMessages::GroupingSeparatorLength, getLocator());
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSIZE)) {
      m_groupingSize = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (!processSpaceAttr(constructionContext, name, value.c_str())) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemNumber::~ElemNumber() = default;

bool ElemNumber::childTypeAllowed(int) const { return false; }

namespace {

bool isTextKind(KestroNode::NodeType type) {
  return type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE;
}

const KestroDOMString &localNameOf(const KestroNode &node) {
  const KestroDOMString &local = node.getLocalName();
  return local.empty() ? node.getNodeName() : local;
}

// The default count pattern: a node of the same kind as `current` and, when that has
// a name, of the same expanded name.
bool sameKindAndName(const KestroNode &node, const KestroNode &current) {
  const KestroNode::NodeType type = current.getNodeType();
  if (isTextKind(type)) {
    return isTextKind(node.getNodeType());
  }
  if (node.getNodeType() != type) {
    return false;
  }
  switch (type) {
  case KestroNode::ELEMENT_NODE:
  case KestroNode::ATTRIBUTE_NODE:
    return node.getNamespaceURI() == current.getNamespaceURI() &&
           localNameOf(node) == localNameOf(current);
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return node.getNodeName() == current.getNodeName();
  default:
    return true;
  }
}

// The node before `node` in document order (its owner element for an attribute).
KestroNode *previousInDocument(KestroNode &node) {
  if (node.getNodeType() == KestroNode::ATTRIBUTE_NODE) {
    return DOMServices::getParentOfNode(node);
  }
  KestroNode *previous = node.getPreviousSibling();
  if (previous == nullptr) {
    return node.getParentNode();
  }
  for (KestroNode *last = previous->getLastChild(); last != nullptr;
       last = previous->getLastChild()) {
    previous = last;
  }
  return previous;
}

} // namespace

bool ElemNumber::matchesCount(StylesheetExecutionContext &executionContext, KestroNode &node,
                              const KestroNode &current) const {
  if (m_countMatchPattern == nullptr) {
    return sameKindAndName(node, current);
  }
  return m_countMatchPattern->getMatchScore(&node, *this, executionContext) !=
         XPath::eMatchScoreNone;
}

bool ElemNumber::matchesFrom(StylesheetExecutionContext &executionContext,
                             KestroNode &node) const {
  return m_fromMatchPattern != nullptr &&
         m_fromMatchPattern->getMatchScore(&node, *this, executionContext) !=
             XPath::eMatchScoreNone;
}

std::uint64_t ElemNumber::siblingNumber(StylesheetExecutionContext &executionContext,
                                        KestroNode &node, const KestroNode &current) const {
  CountersTable &counters = executionContext.getCountersTable();
  const std::uint64_t known = counters.find(*this, node);
  if (known != 0) {
    return known;
  }
  std::uint64_t number = 1;
  for (KestroNode *sibling = node.getPreviousSibling(); sibling != nullptr;
       sibling = sibling->getPreviousSibling()) {
    if (!matchesCount(executionContext, *sibling, current)) {
      continue;
    }
    // The nearest counted sibling already carries the count of everything before it.
    const std::uint64_t before = counters.find(*this, *sibling);
    if (before != 0) {
      number += before;
      break;
    }
    ++number;
  }
  counters.remember(*this, node, number);
  return number;
}

std::uint64_t ElemNumber::anyLevelNumber(StylesheetExecutionContext &executionContext,
                                         KestroNode &current) const {
  CountersTable &counters = executionContext.getCountersTable();
  const bool counted = matchesCount(executionContext, current, current);
  if (counted) {
    const std::uint64_t known = counters.find(*this, current);
    if (known != 0) {
      return known;
    }
  }
  std::uint64_t number = counted ? 1 : 0;
  for (KestroNode *node = previousInDocument(current); node != nullptr;
       node = previousInDocument(*node)) {
    if (matchesFrom(executionContext, *node)) {
      break;
    }
    if (!matchesCount(executionContext, *node, current)) {
      continue;
    }
    // No from node lies between, so the earlier count has the same starting point.
    const std::uint64_t before = counters.find(*this, *node);
    if (before != 0) {
      number += before;
      break;
    }
    ++number;
  }
  if (counted) {
    counters.remember(*this, current, number);
  }
  return number;
}

void ElemNumber::countNumbers(StylesheetExecutionContext &executionContext, KestroNode &current,
                              std::vector<NumberFormattingInteger> &numbers) const {
  MemoryManager &manager = executionContext.getMemoryManager();
  if (m_level == eAny) {
    // Always a list of one, so no node counted is written as the number 0.
    numbers.emplace_back(anyLevelNumber(executionContext, current), manager);
    return;
  }
  // Innermost first; reversed below. The walk ends at the nearest node matching from,
  // for level single as for multiple.
  std::vector<KestroNode *> counted;
  for (KestroNode *node = &current; node != nullptr; node = DOMServices::getParentOfNode(*node)) {
    if (matchesFrom(executionContext, *node)) {
      break;
    }
    if (matchesCount(executionContext, *node, current)) {
      counted.push_back(node);
      if (m_level == eSingle) {
        break;
      }
    }
  }
  numbers.reserve(counted.size());
  for (auto node = counted.rbegin(); node != counted.rend(); ++node) {
    numbers.emplace_back(siblingNumber(executionContext, **node, current), manager);
  }
}

void ElemNumber::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  KestroNode *const current = executionContext.getCurrentNode();

  KestroDOMString format(manager);
  KestroDOMString lang(manager);
  KestroDOMString letterValue(manager);
  KestroDOMString groupingSeparator(manager);
  KestroDOMString groupingSize(manager);
  NumberFormatting::Settings settings;
  const auto evaluate = [&](const AVT *avt, KestroDOMString &value,
                            const KestroDOMString *&setting) {
    if (avt != nullptr) {
      avt->evaluate(value, current, *this, executionContext);
      setting = &value;
    }
  };
  evaluate(m_format, format, settings.format);
  evaluate(m_lang, lang, settings.lang);
  evaluate(m_letterValue, letterValue, settings.letterValue);
  evaluate(m_groupingSeparator, groupingSeparator, settings.groupingSeparator);
  evaluate(m_groupingSize, groupingSize, settings.groupingSize);

  const std::unique_ptr<KestroNumberFormat, KestroNumberFormat::Deleter> formatter(
      KestroNumberFormat::create(manager));
  KestroDOMString text(manager);
  NumberFormatting::eProblem problem = NumberFormatting::eNoProblem;
  if (m_valueExpr != nullptr) {
    double value = 0;
    m_valueExpr->execute(current, *this, executionContext, value);
    problem = NumberFormatting::formatValue(value, settings, *formatter, text);
  } else if (current != nullptr) {
    std::vector<NumberFormattingInteger> numbers;
    countNumbers(executionContext, *current, numbers);
    if (numbers.empty()) {
      return;
    }
    problem = NumberFormatting::formatNumberList(numbers.data(), numbers.size(), settings,
                                                 *formatter, text);
  }
  if (problem != NumberFormatting::eNoProblem) {
    error(executionContext, NumberFormatting::getMessageCode(problem));
  }
  if (!text.empty()) {
    executionContext.characters(text.c_str(), text.length());
  }
}

} // namespace kestro
