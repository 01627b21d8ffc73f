/* Evaluates XPath expressions to booleans over a document held in memory.
 *
 *   xpath_eval [EXPRESSION]...
 *
 * Build against the installed library:
 *   cc -std=c99 xpath_eval.c $(pkg-config --cflags --libs kestro) -o xpath_eval
 */
#include <kestro/api/KestroCAPI.h>

#include <stdio.h>

static const char document[] =
    "<stock><item sku='a1' count='3'/><item sku='b2' count='0'/></stock>";

static const char *const defaults[] = {
    "count(//item) = 2",
    "//item[@count = 0]",
    "sum(//item/@count) > 10",
    "//item[@sku = 'zz']",
};

int main(int argc, char **argv) {
  KestroXPathEvaluatorHandle evaluator = NULL;
  const char *const *expressions = defaults;
  int count = (int)(sizeof defaults / sizeof defaults[0]);
  int i;
  int status = 0;

  if (argc > 1) {
    expressions = (const char *const *)(argv + 1);
    count = argc - 1;
  }
  if (KestroXPathAPIInitialize() != 0 || KestroCreateXPathEvaluator(&evaluator) != 0) {
    fprintf(stderr, "the XPath interface could not be started\n");
    return 1;
  }
  for (i = 0; i < count; ++i) {
    int value = 0;
    const int code =
        KestroEvaluateXPathExpressionAsBoolean(evaluator, expressions[i], NULL, document, &value);
    if (code != 0) {
      printf("%s -> error %d\n", expressions[i], code);
      status = 1;
    } else {
      printf("%s -> %s\n", expressions[i], value ? "true" : "false");
    }
  }
  KestroDestroyXPathEvaluator(evaluator);
  KestroXPathAPITerminate();
  return status;
}
