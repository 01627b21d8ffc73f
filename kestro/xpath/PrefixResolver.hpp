// The interface through which names in expressions find their namespaces.
#pragma once

namespace kestro {

class KestroDOMString;

/// Answers which namespace URI a prefix stands for, and the base URI of the place the
/// expression came from. The parser asks it while compiling; the evaluator asks it for
/// names that are resolved at run time. Implementations decide where the bindings come
/// from (an element's scope, a whole document, a stylesheet's declarations).
class PrefixResolver {
public:
  virtual ~PrefixResolver();

  /// The URI bound to `prefix`, or null when the prefix is not declared. The string
  /// belongs to the resolver and must stay valid while the resolver lives.
  virtual const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const = 0;

  /// The base URI of the expression's context.
  virtual const KestroDOMString &getURI() const = 0;

protected:
  PrefixResolver() = default;
  PrefixResolver(const PrefixResolver &) = default;
  PrefixResolver &operator=(const PrefixResolver &) = default;
};

} // namespace kestro
