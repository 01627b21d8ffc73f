/*
 * Builds the stylesheet elements for exsl:document, func:result and func:function, and looks up
 * the functions a stylesheet defines. A single shared object is handed to the construction context
 * by the global installation; the reader then calls it through the base class interface. A null
 * result from a create or find method means the name is not one handled here. Apart from the
 * registration, the methods work only on what they are given.
 */
#include "kestro/extensions/KestroEXSLTElements.hpp"

#include "kestro/extensions/EXSLTElementErrors.hpp"
#include "kestro/extensions/ElemEXSLTDocument.hpp"
#include "kestro/extensions/ElemEXSLTFunction.hpp"
#include "kestro/extensions/ElemEXSLTResult.hpp"
#include "kestro/extensions/KestroExtensionNamespaces.hpp"
#include "kestro/stylesheet/Stylesheet.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

namespace {

// The one instance that is registered. It has no data members, and its address also serves as the
// mark by which uninstallGlobal() recognises its own registration.
const KestroEXSLTElements s_elements;

bool isCommon(const KestroDOMString &uri) {
  return uri == KestroExtensionNamespaces::s_exsltCommonNamespace;
}

bool isFunctions(const KestroDOMString &uri) {
  return uri == KestroExtensionNamespaces::s_exsltFunctionsNamespace;
}

} // namespace

void KestroEXSLTElements::installGlobal() {
  StylesheetConstructionContextDefault::setExtensionElements(&s_elements);
}

void KestroEXSLTElements::uninstallGlobal() {
  // Clears the registration only if it is still this object, so a different set of elements
  // installed later stays in force.
  if (StylesheetConstructionContextDefault::getExtensionElements() == &s_elements) {
    StylesheetConstructionContextDefault::setExtensionElements(nullptr);
  }
}

std::unique_ptr<ElemTemplateElement> KestroEXSLTElements::createInstruction(
    StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
    const KestroDOMString &uri, const KestroDOMString &localName, const KestroDOMString &name,
    const tovra::AttributeList &attributes, const Locator *locator) const {
  // The namespace and the local name must both match. The qualified name is only passed on to the
  // new element, so the prefix a stylesheet chooses does not matter.
  if (isCommon(uri) && localName == u"document") {
    return std::make_unique<ElemEXSLTDocument>(constructionContext, stylesheet, name, attributes,
                                               locator);
  }
  if (isFunctions(uri) && localName == u"result") {
    return std::make_unique<ElemEXSLTResult>(constructionContext, stylesheet, name, attributes,
                                             locator);
  }
  return nullptr;
}

std::unique_ptr<ElemTemplate> KestroEXSLTElements::createTopLevel(
    StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
    const KestroDOMString &uri, const KestroDOMString &localName,
    const tovra::AttributeList &attributes, const Locator *locator) const {
  if (!isFunctions(uri) || localName != u"function") {
    return nullptr;
  }
  // The element is built before the duplicate check because the comparison needs the expanded
  // function name, which the new element supplies.
  auto function =
      std::make_unique<ElemEXSLTFunction>(constructionContext, stylesheet, attributes, locator);
  // One module (with what it includes) has one import precedence: a second
  // definition there is an error. Across imports the higher precedence wins.
  for (const ElemTemplate *tmpl : stylesheet.getTemplates()) {
    // The list also holds ordinary templates; for those the cast gives null and they are skipped.
    const auto *other = dynamic_cast<const ElemEXSLTFunction *>(tmpl);
    if (other != nullptr && other->getFunctionName().equals(function->getFunctionName())) {
      KestroDOMString name(constructionContext.getMemoryManager());
      function->getFunctionName().format(name);
      KestroDOMString text(constructionContext.getMemoryManager());
      text.append(u"The function '");
      text.append(name);
      text.append(u"' is defined twice with the same import precedence.");
      EXSLTElementErrors::compileError(constructionContext, locator, text);
    }
  }
  return function;
}

// Must accept the same names as createInstruction(), or a stylesheet would be told the wrong thing
// about what it can use. func:function is left out because it is a top-level element, not an
// instruction.
bool KestroEXSLTElements::isInstructionAvailable(const KestroDOMString &uri,
                                                 const KestroDOMString &localName) const {
  return (isCommon(uri) && localName == u"document") ||
         (isFunctions(uri) && localName == u"result");
}

const Function *KestroEXSLTElements::findStylesheetFunction(const StylesheetRoot &root,
                                                            const KestroDOMString &uri,
                                                            const KestroDOMString &localName) const {
  // Returns a pointer to the function object the defining element refers to, so the caller must
  // not delete it. Null means the stylesheet defines no such function.
  const ElemEXSLTFunction *function = ElemEXSLTFunction::find(root, uri, localName);
  return function == nullptr ? nullptr : &function->getFunction();
}

} // namespace kestro
