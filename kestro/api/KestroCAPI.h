/* The library's C interface: transforms, reusable sources and stylesheets, parameters and
 * XPath evaluation, over opaque handles. Usable from C99 and C++.
 *
 * No function lets an exception or a crash escape for a null handle or pointer: each returns
 * its error code instead (transformer functions -1, XPath functions 7). File names, parameter
 * names and expressions given as `const char *` are UTF-8; the `UTF` variants take
 * zero-terminated UTF-16 text. */
#ifndef KESTRO_API_KESTROCAPI_H
#define KESTRO_API_KESTROCAPI_H

#include "kestro/api/KestroCAPIDefinitions.h"

#ifdef __cplusplus
extern "C" {
#endif

/* --- process-wide start and stop ------------------------------------------------------- */

/* Starts the XML parser and the library. Counted: every successful call is undone by one
 * KestroTerminate. 0, or -1 when start-up failed (nothing stays half started). */
KESTRO_CAPI_EXPORT int KestroInitialize(void);
/* Undoes one successful KestroInitialize; does nothing when none is outstanding. */
KESTRO_CAPI_EXPORT void KestroTerminate(void);

/* --- transformers ---------------------------------------------------------------------- */

/* A new transformer, or null when there is no memory or the library is not started. */
KESTRO_CAPI_EXPORT KestroHandle CreateKestroTransformer(void);
/* Destroys the transformer and every parsed source and compiled stylesheet it made. */
KESTRO_CAPI_EXPORT void DeleteKestroTransformer(KestroHandle transformer);

/* With a null `xslFileName` the stylesheet comes from the source's xml-stylesheet
 * processing instruction. Each returns 0 or a KestroTransformerResultCode; the reason is
 * then kept for KestroGetLastError. */
KESTRO_CAPI_EXPORT int KestroTransformToFile(const char *xmlFileName, const char *xslFileName,
                                             const char *outFileName, KestroHandle transformer);
KESTRO_CAPI_EXPORT int KestroTransformToFilePrebuilt(KestroParsedSourceHandle parsedSource,
                                                     KestroCompiledStylesheetHandle stylesheet,
                                                     const char *outFileName,
                                                     KestroHandle transformer);
/* On success `*output` receives a zero-terminated copy of the result, owned by the caller
 * and released with KestroFreeData; on failure it is left unchanged. */
KESTRO_CAPI_EXPORT int KestroTransformToData(const char *xmlFileName, const char *xslFileName,
                                             char **output, KestroHandle transformer);
KESTRO_CAPI_EXPORT int KestroTransformToDataPrebuilt(KestroParsedSourceHandle parsedSource,
                                                     KestroCompiledStylesheetHandle stylesheet,
                                                     char **output, KestroHandle transformer);
KESTRO_CAPI_EXPORT void KestroFreeData(char *data);
/* The result bytes go to `outputHandler` (and `flushHandler`, which may be null); a short
 * count from the output handler fails the transform. */
KESTRO_CAPI_EXPORT int KestroTransformToHandler(const char *xmlFileName, const char *xslFileName,
                                                KestroHandle transformer, void *outputHandle,
                                                KestroOutputHandlerType outputHandler,
                                                KestroFlushHandlerType flushHandler);
KESTRO_CAPI_EXPORT int KestroTransformToHandlerPrebuilt(KestroParsedSourceHandle parsedSource,
                                                        KestroCompiledStylesheetHandle stylesheet,
                                                        KestroHandle transformer,
                                                        void *outputHandle,
                                                        KestroOutputHandlerType outputHandler,
                                                        KestroFlushHandlerType flushHandler);

/* --- compiled stylesheets and parsed sources ----------------------------------------- */

/* The handle is stored only on success; it belongs to the transformer. */
KESTRO_CAPI_EXPORT int KestroCompileStylesheet(const char *xslFileName, KestroHandle transformer,
                                               KestroCompiledStylesheetHandle *stylesheet);
KESTRO_CAPI_EXPORT int KestroCompileStylesheetFromStream(const char *xslData,
                                                         unsigned long length,
                                                         KestroHandle transformer,
                                                         KestroCompiledStylesheetHandle *stylesheet);
KESTRO_CAPI_EXPORT int KestroDestroyCompiledStylesheet(KestroCompiledStylesheetHandle stylesheet,
                                                       KestroHandle transformer);
KESTRO_CAPI_EXPORT int KestroParseSource(const char *xmlFileName, KestroHandle transformer,
                                         KestroParsedSourceHandle *parsedSource);
KESTRO_CAPI_EXPORT int KestroParseSourceFromStream(const char *xmlData, unsigned long length,
                                                   KestroHandle transformer,
                                                   KestroParsedSourceHandle *parsedSource);
KESTRO_CAPI_EXPORT int KestroDestroyParsedSource(KestroParsedSourceHandle parsedSource,
                                                 KestroHandle transformer);

/* --- top-level parameters -------------------------------------------------------------- */

/* `expression` is an XPath expression evaluated when the transform starts: pass a string
 * value quoted ("'text'"). A failure here is kept for KestroGetLastError. */
KESTRO_CAPI_EXPORT void KestroSetStylesheetParam(const char *name, const char *expression,
                                                 KestroHandle transformer);
KESTRO_CAPI_EXPORT void KestroSetStylesheetParamUTF(const KestroUTF16Char *name,
                                                    const KestroUTF16Char *expression,
                                                    KestroHandle transformer);
/* The parameter's value is a node-set holding the parsed source's document node. */
KESTRO_CAPI_EXPORT void KestroSetStylesheetParamNodeset(const char *name,
                                                        KestroParsedSourceHandle parsedSource,
                                                        KestroHandle transformer);
KESTRO_CAPI_EXPORT void KestroSetStylesheetParamUTFNodeset(const KestroUTF16Char *name,
                                                           KestroParsedSourceHandle parsedSource,
                                                           KestroHandle transformer);
KESTRO_CAPI_EXPORT void KestroSetStylesheetParamNumber(const char *name, double number,
                                                       KestroHandle transformer);
KESTRO_CAPI_EXPORT void KestroSetStylesheetParamUTFNumber(const KestroUTF16Char *name,
                                                          double number,
                                                          KestroHandle transformer);
KESTRO_CAPI_EXPORT void KestroClearStylesheetParams(KestroHandle transformer);

/* The text of the transformer's last failure (UTF-8, never null; empty after success). It
 * stays valid until the transformer's next operation. */
KESTRO_CAPI_EXPORT const char *KestroGetLastError(KestroHandle transformer);

/* --- XPath --------------------------------------------------------------------------------- */

/* Each returns a KestroXPathResultCode. The XPath interface can be started once per process:
 * after KestroXPathAPITerminate a further KestroXPathAPIInitialize returns 6. */
KESTRO_CAPI_EXPORT int KestroXPathAPIInitialize(void);
KESTRO_CAPI_EXPORT int KestroXPathAPITerminate(void);
KESTRO_CAPI_EXPORT int KestroCreateXPathEvaluator(KestroXPathEvaluatorHandle *evaluator);
KESTRO_CAPI_EXPORT int KestroDestroyXPathEvaluator(KestroXPathEvaluatorHandle evaluator);
/* `expression` is zero-terminated, in the encoding named by `encoding` (null or empty: UTF-8). */
KESTRO_CAPI_EXPORT int KestroCreateXPath(KestroXPathEvaluatorHandle evaluator,
                                         const char *expression, const char *encoding,
                                         KestroXPathHandle *xpath);
KESTRO_CAPI_EXPORT int KestroDestroyXPath(KestroXPathEvaluatorHandle evaluator,
                                          KestroXPathHandle xpath);
/* Parses `xml` (zero-terminated) and stores in `*result` 1 when the expression's boolean
 * value with the document node as context is true, else 0. */
KESTRO_CAPI_EXPORT int KestroEvaluateXPathAsBoolean(KestroXPathEvaluatorHandle evaluator,
                                                    KestroXPathHandle xpath, const char *xml,
                                                    int *result);
KESTRO_CAPI_EXPORT int KestroEvaluateXPathExpressionAsBoolean(KestroXPathEvaluatorHandle evaluator,
                                                              const char *expression,
                                                              const char *encoding,
                                                              const char *xml, int *result);

#ifdef __cplusplus
}
#endif

#endif
