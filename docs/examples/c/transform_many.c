/* Compiles a stylesheet once and transforms several documents with it into memory,
 * with a top-level parameter, then shows the error text of a call that fails.
 *
 *   transform_many STYLESHEET
 *
 * Build against the installed library:
 *   cc -std=c99 transform_many.c $(pkg-config --cflags --libs kestro) -o transform_many
 */
#include <kestro/api/KestroCAPI.h>

#include <stdio.h>
#include <string.h>

static const char *const documents[] = {
    "<greeting lang='en'>hello</greeting>",
    "<greeting lang='fr'>bonjour</greeting>",
    "<greeting lang='de'>guten Tag</greeting>",
};

int main(int argc, char **argv) {
  KestroHandle transformer;
  KestroCompiledStylesheetHandle stylesheet = NULL;
  int status = 0;
  size_t i;

  if (argc != 2) {
    fprintf(stderr, "usage: %s STYLESHEET\n", argv[0]);
    return 2;
  }
  if (KestroInitialize() != 0) {
    fprintf(stderr, "the library could not be started\n");
    return 1;
  }
  transformer = CreateKestroTransformer();
  if (transformer == NULL) {
    KestroTerminate();
    return 1;
  }

  if (KestroCompileStylesheet(argv[1], transformer, &stylesheet) != 0) {
    fprintf(stderr, "compile failed: %s\n", KestroGetLastError(transformer));
    status = 1;
  } else {
    /* A parameter value is an XPath expression: a string is quoted. */
    KestroSetStylesheetParam("punctuation", "'!'", transformer);
    for (i = 0; i < sizeof documents / sizeof documents[0]; ++i) {
      KestroParsedSourceHandle source = NULL;
      char *result = NULL;
      if (KestroParseSourceFromStream(documents[i], (unsigned long)strlen(documents[i]),
                                      transformer, &source) != 0 ||
          KestroTransformToDataPrebuilt(source, stylesheet, &result, transformer) != 0) {
        fprintf(stderr, "document %u failed: %s\n", (unsigned)i, KestroGetLastError(transformer));
        status = 1;
      } else {
        printf("%u: %s\n", (unsigned)i, result);
        KestroFreeData(result);
      }
      if (source != NULL) {
        KestroDestroyParsedSource(source, transformer);
      }
    }

    /* A deliberate mistake: destroying the same stylesheet twice. */
    KestroDestroyCompiledStylesheet(stylesheet, transformer);
    if (KestroDestroyCompiledStylesheet(stylesheet, transformer) != 0) {
      printf("second destroy: %s\n", KestroGetLastError(transformer));
    }
  }

  DeleteKestroTransformer(transformer);
  KestroTerminate();
  return status;
}
