/* Types shared by the library's C interface and its C++ facade. Plain C99 and C++. */
#ifndef KESTRO_API_KESTROCAPIDEFINITIONS_H
#define KESTRO_API_KESTROCAPIDEFINITIONS_H

#include <stdint.h>

#if defined(_WIN32)
#define KESTRO_CAPI_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define KESTRO_CAPI_EXPORT __attribute__((visibility("default")))
#else
#define KESTRO_CAPI_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles. Each tag type is never defined: the handles only carry a pointer to the
 * library's own object, so a C caller cannot mistake one kind of handle for another. */
typedef struct KestroTransformerTag *KestroHandle;
typedef struct KestroParsedSourceTag *KestroParsedSourceHandle;
typedef struct KestroCompiledStylesheetTag *KestroCompiledStylesheetHandle;
typedef struct KestroXPathEvaluatorTag *KestroXPathEvaluatorHandle;
typedef struct KestroXPathTag *KestroXPathHandle;

/* Receives serialized result bytes. Returns how many of the `length` bytes it accepted;
 * any other count than `length` fails the transform. */
typedef uint32_t (*KestroOutputHandlerType)(const char *data, uint32_t length, void *handle);
/* Called when the result stream is flushed; may be null. */
typedef void (*KestroFlushHandlerType)(void *handle);

/* Results of the transformer functions. */
enum KestroTransformerResultCode {
  KESTRO_SUCCESS = 0,
  KESTRO_LIBRARY_ERROR = -1,     /* library exception, invalid handle or argument */
  KESTRO_SAX_ERROR = -2,         /* the XML parser reported a (SAX) parse error */
  KESTRO_PARSER_ERROR = -3,      /* other failure of the XML parser */
  KESTRO_DOM_ERROR = -4          /* a DOM exception */
};

/* Results of the XPath functions. */
enum KestroXPathResultCode {
  KESTRO_XPATH_SUCCESS = 0,
  KESTRO_XPATH_ALREADY_INITIALIZED = 1,
  KESTRO_XPATH_ALREADY_TERMINATED = 2,
  KESTRO_XPATH_INITIALIZATION_FAILED = 3,
  KESTRO_XPATH_TERMINATION_FAILED = 4,
  KESTRO_XPATH_NOT_INITIALIZED = 5,
  KESTRO_XPATH_CANNOT_REINITIALIZE = 6,
  KESTRO_XPATH_INVALID_PARAMETER = 7,
  KESTRO_XPATH_XML_PARSE_ERROR = 9,
  KESTRO_XPATH_UNSUPPORTED_ENCODING = 10,
  KESTRO_XPATH_TRANSCODING_ERROR = 11,
  KESTRO_XPATH_INVALID_EXPRESSION = 12,
  KESTRO_XPATH_UNKNOWN_ERROR = 13
};

/* A UTF-16 code unit, as the `UTF` functions take it; C++ callers pass u"" literals. */
#ifdef __cplusplus
typedef char16_t KestroUTF16Char;
#else
typedef uint16_t KestroUTF16Char;
#endif

#ifdef __cplusplus
}
#endif

#endif
