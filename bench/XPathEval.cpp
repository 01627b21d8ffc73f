// Times XPath evaluation over a generated table document, next to libxml2's XPath
// engine on the same document, and prints both results so that a wrong answer shows.
//
//   bench-XPathEval [ROWS] [REPETITIONS]
//
// ROWS defaults to 20000 (libxml2 grows quadratically on some of the queries, so
// much larger tables take minutes), REPETITIONS to 5; the best repetition counts. Parsing is
// not timed. A second document, a chain of nested elements, checks that deep trees
// are walked in linear time.
#include "tests/support/EvalTestContext.hpp"

#include "tovra/util/PlatformUtils.hpp"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using kestro::testing::EvalFixture;

// Row i gets id "r" plus i, v cycles through 0 to 999, and t is "a" on every third row from row 0.
// Row 1500 thus has v 500 and t "a". In the default 20000 rows v runs through 20 full cycles, so
// 499 * 20 = 9980 rows have v above 500. A count of zero gives an empty table element.
std::string makeTable(int rows) {
  std::string xml = "<table>";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    xml += "<row id='r" + n + "'><name>name " + n + "</name><v>" + std::to_string(i % 1000) +
           "</v><t>" + (i % 3 == 0 ? "a" : "b") + "</t></row>";
  }
  xml += "</table>";
  return xml;
}

// The y leaf sits inside depth nested x elements, so count(//x) equals depth and string(/) is
// "leaf".
std::string makeChain(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) {
    xml += "<x>";
  }
  xml += "<y>leaf</y>";
  for (int i = 0; i < depth; ++i) {
    xml += "</x>";
  }
  return xml;
}

// Needs at least one repetition: the starting 1e300 is a ceiling that the first measured time
// replaces.
template <class F> double bestMilliseconds(int repetitions, F &&run) {
  double best = 1e300;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    best = ms < best ? ms : best;
  }
  return best;
}

// Runs wholly inside the timed call, so the libxml2 figure includes parsing the expression,
// converting the result to a string and freeing it.
std::string theirs(xmlXPathContextPtr context, xmlDocPtr document, const char *expression) {
  // The context is shared by all expressions, so its node is set back to the document before each
  // evaluation.
  context->node = reinterpret_cast<xmlNodePtr>(document);
  xmlXPathObjectPtr result = xmlXPathEval(BAD_CAST expression, context);
  if (result == nullptr) {
    return "error";
  }
  xmlChar *text = xmlXPathCastToString(result);
  std::string out = text == nullptr ? "" : reinterpret_cast<const char *>(text);
  xmlFree(text);
  xmlXPathFreeObject(result);
  // run() cuts its own result the same way, which keeps the two printed columns comparable.
  return out.size() > 24 ? out.substr(0, 24) + "..." : out;
}

// A positive deepChain builds the document from the fixture and ignores xml. Without libxml2 its
// columns show 0 and "-".
void run(const char *title, const std::string &xml, const char *const *expressions, int repetitions,
         bool withLibxml2, int deepChain = 0) {
  EvalFixture fixture;
  kestro::KestroNode *document =
      deepChain > 0 ? fixture.buildDeep(deepChain, u"x", u"y", u"leaf") : fixture.parse(xml);
  xmlDocPtr theirDocument = nullptr;
  xmlXPathContextPtr theirContext = nullptr;
  if (withLibxml2) {
    // XML_PARSE_HUGE lifts the parser's built-in size and depth limits; "bench.xml" only names the
    // document.
    theirDocument = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "bench.xml", nullptr,
                                  XML_PARSE_HUGE);
    theirContext = xmlXPathNewContext(theirDocument);
  }
  std::printf("%s\n%-44s %12s %12s  %s\n", title, "expression", "kestro ms", "libxml2 ms",
              "results");
  for (const char *const *expression = expressions; *expression != nullptr; ++expression) {
    // Compiled once, outside the timed lambda, so the first column holds evaluation and the
    // factory reset but no compilation.
    const kestro::XPath &path = fixture.compile(*expression);
    kestro::KestroDOMString result;
    const double ours = bestMilliseconds(repetitions, [&] {
      result.clear();
      path.execute(document, fixture.resolver, fixture.context(), result);
      fixture.factory().reset();
    });
    std::string theirResult = "-";
    double other = 0;
    if (withLibxml2) {
      other = bestMilliseconds(
          repetitions, [&] { theirResult = theirs(theirContext, theirDocument, *expression); });
    }
    std::string mine = kestro::testing::toNarrow(result);
    if (mine.size() > 24) {
      mine = mine.substr(0, 24) + "...";
    }
    std::printf("%-44s %12.3f %12.3f  %s | %s\n", *expression, ours, other, mine.c_str(),
                theirResult.c_str());
  }
  if (withLibxml2) {
    // The context points into the document, so it goes first.
    xmlXPathFreeContext(theirContext);
    xmlFreeDoc(theirDocument);
  }
}

// The closing nullptr ends the loop in run(). With 20000 rows, count(//name/ancestor::*) is 20001,
// the rows plus the table, and the 'name 9' prefix matches 1 + 10 + 100 + 1000 = 1111 rows. Id
// r99999 is absent below 100000 rows, so that query then counts r5 alone.
const char *const s_tableExpressions[] = {
    "count(//v)",
    "sum(//v)",
    "count(//row[v > 500])",
    "count(/table/row[position() mod 2 = 0])",
    "count(//row[t = 'a']/name)",
    "string(/table/row[last()]/name)",
    "count(//name/ancestor::*)",
    "count(//*//v)",
    "count(//v | //t)",
    "count(//row[1]/following::v)",
    "count(//row[last()]/preceding::v)",
    "string-length(string(/))",
    "count(/table/row[starts-with(name, 'name 9')])",
    "//v = 999",
    "count(//row[@id = 'r99999' or @id = 'r5'])",
    nullptr,
};

// count(//x//y) must stay 1 although y is reachable from each x, so duplicates have to be dropped.
const char *const s_chainExpressions[] = {
    "count(//x)", "count(//x//y)", "count(//y/ancestor::*)", "string(/)", nullptr,
};

} // namespace

int main(int argc, char **argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  tovra::XMLPlatformUtils::Initialize();
  {
    // The inner block destroys statics before Terminate() runs.
    kestro::testing::EvalTestStatics statics;
    const std::string table = makeTable(rows);
    run(("table of " + std::to_string(rows) + " rows").c_str(), table, s_tableExpressions,
        repetitions, true);
    run("chain of 200 nested elements", makeChain(200), s_chainExpressions, repetitions, true);
    // Deeper than the parser accepts: built from events, this library alone.
    run("chain of 100000 nested elements", std::string(), s_chainExpressions, repetitions, false,
        100000);
  }
  tovra::XMLPlatformUtils::Terminate();
  return 0;
}
