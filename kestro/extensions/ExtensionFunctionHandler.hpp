// What a stylesheet declares about a namespace of extension functions.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMap.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

/// The record of one extension namespace: its URI, the names of the functions the
/// stylesheet says it holds, and three script texts kept for hosts that want them.
/// The library runs no scripts: callFunction answers a null value. Copies are
/// independent; the record owns its strings.
class ExtensionFunctionHandler {
public:
  using StringSetType = KestroMap<KestroDOMString, bool>;
  using ArgumentVectorType = KestroVector<XObjectPtr>;

  ExtensionFunctionHandler(const KestroDOMString &namespaceURI, MemoryManager &manager);
  /// The texts are kept in the order setScript() takes them.
  ExtensionFunctionHandler(MemoryManager &manager, const KestroDOMString &namespaceURI,
                           const KestroDOMString &functionNames, const KestroDOMString &text1,
                           const KestroDOMString &text2, const KestroDOMString &text3);
  ExtensionFunctionHandler(const ExtensionFunctionHandler &source);
  ExtensionFunctionHandler &operator=(const ExtensionFunctionHandler &other);
  virtual ~ExtensionFunctionHandler();

  /// Adds each name of a whitespace-separated list that is not there yet.
  virtual void setFunctions(const KestroDOMString &names);
  virtual void setScript(const KestroDOMString &text1, const KestroDOMString &text2,
                         const KestroDOMString &text3);
  virtual bool isFunctionAvailable(const KestroDOMString &name) const;
  /// No scripting is provided: always the null value.
  virtual XObjectPtr callFunction(const KestroDOMString &name, const ArgumentVectorType &arguments);

  const KestroDOMString &getNamespaceURI() const { return m_namespaceURI; }
  const KestroDOMString &getScriptText(int index) const;
  MemoryManager &getMemoryManager() const { return m_namespaceURI.getMemoryManager(); }

protected:
  /// Adds the whitespace-separated tokens of `names` to `set`.
  static void addTokens(const KestroDOMString &names, StringSetType &set);

private:
  KestroDOMString m_namespaceURI;
  KestroDOMString m_scriptText1;
  KestroDOMString m_scriptText2;
  KestroDOMString m_scriptText3;
  bool m_firstFlag = false;
  StringSetType m_functions;
  bool m_secondFlag = false;
};

} // namespace kestro
