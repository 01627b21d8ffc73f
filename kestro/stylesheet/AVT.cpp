/*
 * Splits an attribute value into literal runs and compiled expressions once, at construction, and
 * joins their texts at each evaluation. Parts are stored only when an expression is found, so an
 * empty part list marks a plain value whose text is held ready in m_simpleValue.
 */
#include "kestro/stylesheet/AVT.hpp"

#include "kestro/stylesheet/AVTPartSimple.hpp"
#include "kestro/stylesheet/AVTPartXPath.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

AVT::AVT(StylesheetConstructionContext &constructionContext, const tovra::Locator *locator,
         const KestroDOMString &name, const KestroDOMString &value,
         const PrefixResolver &resolver)
    : m_name(name), m_simpleValue(value.getMemoryManager()) {
  MemoryManager &manager = value.getMemoryManager();
  const KestroDOMString::size_type length = value.length();
  // A value that is exactly one brace or quote is taken literally.
  if (length < 2) {
    m_simpleValue = value;
    return;
  }
  // Literal text gathers here across doubled braces and becomes a part only when an expression or
  // the end of the value follows. For a{{b{$x}c the parts are a{b, the expression $x, and c.
  KestroDOMString literal(manager);
  KestroDOMString expression(manager);
  bool sawExpression = false;
  KestroDOMString::size_type i = 0;
  while (i < length) {
    const KestroDOMChar c = value[i];
    if (c == u'{') {
      if (i + 1 < length && value[i + 1] == u'{') {
        literal.push_back(u'{');
        i += 2;
        continue;
      }
      // An expression runs to the next '}' outside string literals.
      expression.clear();
      ++i;
      bool closed = false;
      while (i < length) {
        const KestroDOMChar e = value[i];
        if (e == u'\'' || e == u'"') {
          // Finds the matching quote so that braces within the literal are skipped. In {'}'} the
          // quote at index 1 ends at 3, three units are appended, and the brace at 4 closes the
          // expression.
          const KestroDOMString::size_type end = [&]() {
            KestroDOMString::size_type j = i + 1;
            while (j < length && value[j] != e) {
              ++j;
            }
            return j;
          }();
          // Reaching the end means the quote is never closed. The error call has to leave by
          // throwing, because the append below would count one unit past the value.
          if (end >= length) {
            constructionContext.error(KestroMessages::MissingClosingBrace, locator);
          }
          expression.append(value.c_str() + i, end - i + 1);
          i = end + 1;
          continue;
        }
        if (e == u'{') {
          constructionContext.error(KestroMessages::BraceInExpression, locator);
        }
        if (e == u'}') {
          closed = true;
          ++i;
          break;
        }
        expression.push_back(e);
        ++i;
      }
      if (!closed) {
        constructionContext.error(KestroMessages::MissingClosingBrace, locator);
      }
      // Pending literal text must be stored before the expression, since evaluation follows the
      // order of the parts.
      if (!literal.empty()) {
        m_parts.push_back(std::make_unique<AVTPartSimple>(literal));
        literal.clear();
      }
      const XPath *path = constructionContext.createXPath(locator, expression, resolver);
      m_parts.push_back(std::make_unique<AVTPartXPath>(*path));
      sawExpression = true;
      continue;
    }
    // Outside an expression a closing brace is valid only when doubled; both units are consumed
    // and one is kept.
    if (c == u'}') {
      if (i + 1 < length && value[i + 1] == u'}') {
        literal.push_back(u'}');
        i += 2;
        continue;
      }
      constructionContext.error(KestroMessages::UnmatchedClosingBrace, locator);
    }
    literal.push_back(c);
    ++i;
  }
  // With no expression the whole unescaped text is in literal, so a{{b is stored as a{b.
  if (!sawExpression) {
    m_simpleValue = literal;
    return;
  }
  if (!literal.empty()) {
    m_parts.push_back(std::make_unique<AVTPartSimple>(literal));
  }
}

AVT::~AVT() = default;

void AVT::evaluate(KestroDOMString &result, KestroNode *contextNode,
                   const PrefixResolver &resolver,
                   XPathExecutionContext &executionContext) const {
  if (isSimple()) {
    result = m_simpleValue;
    return;
  }
  // Parts append to the result, so earlier content must be cleared first.
  result.clear();
  for (const auto &part : m_parts) {
    part->evaluate(result, contextNode, resolver, executionContext);
  }
}

} // namespace kestro
