// Times the axis steps that overlap from node to node (following-sibling, preceding-sibling,
// following, preceding, ancestor), a node-set used as a boolean, and the namespace axis, over
// documents large enough that any step quadratic in the number of context nodes shows.
//
//   bench-XPathAxes                 every case at 10000 and 100000 siblings (ancestor: depth 3000)
//   bench-XPathAxes CASE [SIZE]     one case, so that its peak memory can be read on its own
//                                   (e.g. under /usr/bin/time -v)
//
// Cases: following-sibling, preceding-sibling, following, preceding, boolean, positional,
// ancestor and deep-union (SIZE = depth), namespaces (SIZE = declarations on one element). Parsing
// is not timed; each result is printed so that a wrong answer shows.
#include "tests/support/EvalTestContext.hpp"

#include "tovra/util/PlatformUtils.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using kestro::testing::EvalFixture;

struct Case {
  const char *name;
  const char *expression;
  enum { eSiblings, eChain, eDeclarations } document;
};

const Case s_cases[] = {
    {"following-sibling", "count(//e/following-sibling::*)", Case::eSiblings},
    {"preceding-sibling", "count(//e/preceding-sibling::*)", Case::eSiblings},
    {"following", "count(//e/following::*)", Case::eSiblings},
    {"preceding", "count(//e/preceding::*)", Case::eSiblings},
    {"boolean", "count(//e[following-sibling::e])", Case::eSiblings},
    {"positional", "count(//e/following-sibling::*[1])", Case::eSiblings},
    {"ancestor", "count(//b/ancestor::*)", Case::eChain},
    // Merging sorted node-sets asks each node for its document.
    {"deep-union", "count(//b | //b/*)", Case::eChain},
    {"namespaces", "count(/*/namespace::*)", Case::eDeclarations},
};

std::string siblings(int count) {
  std::string xml = "<r>";
  for (int i = 0; i < count; ++i) {
    xml += "<e/>";
  }
  return xml + "</r>";
}

std::string declarations(int count) {
  std::string xml = "<r";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    xml += " xmlns:p" + n + "='urn:" + n + "'";
  }
  return xml + "/>";
}

void run(const Case &benchCase, int size) {
  EvalFixture fixture;
  kestro::KestroNode *document = nullptr;
  switch (benchCase.document) {
  case Case::eSiblings:
    document = fixture.parse(siblings(size));
    break;
  case Case::eChain:
    // Deeper than the parser accepts: built from events.
    document = fixture.buildDeep(size, u"b", u"b", u"leaf");
    break;
  case Case::eDeclarations:
    document = fixture.parse(declarations(size));
    break;
  }
  const kestro::XPath &path = fixture.compile(benchCase.expression);
  kestro::KestroDOMString result;
  const auto start = Clock::now();
  path.execute(document, fixture.resolver, fixture.context(), result);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%-18s %8d  %-40s %12.3f ms  = %s\n", benchCase.name, size, benchCase.expression, ms,
              kestro::testing::toNarrow(result).c_str());
  std::fflush(stdout);
}

int defaultSize(const Case &benchCase, bool large) {
  switch (benchCase.document) {
  case Case::eChain:
    return 3000;
  default:
    return large ? 100000 : 10000;
  }
}

} // namespace

int main(int argc, char **argv) {
  tovra::XMLPlatformUtils::Initialize();
  int status = 0;
  {
    kestro::testing::EvalTestStatics statics;
    if (argc > 1) {
      const Case *chosen = nullptr;
      for (const Case &benchCase : s_cases) {
        if (std::strcmp(benchCase.name, argv[1]) == 0) {
          chosen = &benchCase;
        }
      }
      if (chosen == nullptr) {
        std::fprintf(stderr, "unknown case '%s'\n", argv[1]);
        status = 2;
      } else {
        run(*chosen, argc > 2 ? std::atoi(argv[2]) : defaultSize(*chosen, false));
      }
    } else {
      for (const Case &benchCase : s_cases) {
        run(benchCase, defaultSize(benchCase, false));
        if (benchCase.document != Case::eChain) {
          run(benchCase, defaultSize(benchCase, true));
        }
      }
    }
  }
  tovra::XMLPlatformUtils::Terminate();
  return status;
}
