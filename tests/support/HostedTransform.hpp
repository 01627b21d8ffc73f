// One transform with the host's settings applied first, for tests of host hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovra {
class EntityResolver;
}

namespace kestro {
class StylesheetExecutionContextDefault;
}

namespace kestro::testing {

/// What a host sets before the transform: an entity resolver on the parser liaison
/// (borrowed) and anything on the execution context.
struct HostSettings {
  tovra::EntityResolver *entityResolver = nullptr;
  std::function<void(StylesheetExecutionContextDefault &)> setUpContext;
};

struct HostedResult {
  bool ok = false;
  std::string output;
  std::string failure;
  std::vector<std::string> warnings;
};

/// Compiles `stylesheet` (with `stylesheetURI` as its system id) and transforms
/// "<r/>" with it, through objects built here as a host builds them (unlike
/// StylesheetRunner, the host's settings reach the liaison and the context).
HostedResult runHosted(const std::string &stylesheet, const std::string &stylesheetURI,
                       const HostSettings &settings);

} // namespace kestro::testing
