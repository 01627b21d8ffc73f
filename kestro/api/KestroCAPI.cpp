// The transformer half of the C interface.
//
// Every function catches everything at its boundary: a C caller never sees an exception,
// only a code (and the failure text kept in the transformer where there is one).
#include "kestro/api/KestroCAPI.h"

#include "kestro/api/KestroParsedSource.hpp"
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <cstring>
#include <exception>
#include <new>
#include <sstream>
#include <string>

using kestro::KestroCompiledStylesheet;
using kestro::KestroParsedSource;
using kestro::KestroTransformer;
using kestro::XSLTInputSource;
using kestro::XSLTResultTarget;

namespace {

// Successful KestroInitialize calls not yet undone by KestroTerminate.
unsigned long s_initCount = 0;

// A bare cast: a null handle stays null, which the entry points test for, and any other value is
// taken at its word. It must have come from CreateKestroTransformer.
KestroTransformer *transformerOf(KestroHandle handle) {
  return reinterpret_cast<KestroTransformer *>(handle);
}

// Puts back the const that was cast away when the handle was given out.
const KestroParsedSource *sourceOf(KestroParsedSourceHandle handle) {
  return reinterpret_cast<const KestroParsedSource *>(handle);
}

// Null passes through here too, and the prebuilt transforms hand it on to the facade as a null
// stylesheet.
const KestroCompiledStylesheet *stylesheetOf(KestroCompiledStylesheetHandle handle) {
  return reinterpret_cast<const KestroCompiledStylesheet *>(handle);
}

// Needed because a null handle has no transformer to keep a text in. It has static storage, so the
// pointer stays valid and must not be freed.
const char s_nullHandle[] = "A null handle or pointer was passed.";

// The facade turns the library's own failures into codes; what is left (memory
// exhaustion above all) stops here, so that no exception unwinds into a C caller.
template <class Body> int boundary(Body body) {
  try {
    // The body has to return an int, which is why the parameter setters below end with return 0
    // although nobody reads it.
    return body();
  } catch (...) {
    // Only the code is produced here; no text is stored in the transformer for a failure caught at
    // this point.
    return KESTRO_LIBRARY_ERROR;
  }
}

// The result in memory: collected in a string, copied out once the transform succeeded.
int toData(KestroTransformer &transformer, char **output,
           int (*run)(KestroTransformer &, const XSLTResultTarget &, const void *),
           const void *arguments) {
  // The run function and its untyped arguments let the file form and the prebuilt form share this
  // collecting step. The arguments must be of the struct that the given run function casts to.
  std::ostringstream stream;
  XSLTResultTarget target(stream, transformer.getMemoryManager());
  const int code = run(transformer, target, arguments);
  // On failure the caller's pointer is left as it was, and a partial result is dropped along with
  // the stream.
  if (code != 0) {
    return code;
  }
  const std::string bytes = stream.str();
  // One byte more than the result, for the closing zero: "<a/>" has 4 bytes, so 5 are allocated
  // and data[4] is the zero. The array form of new matches the delete[] in KestroFreeData. The
  // caller's pointer is set last, after everything that can throw.
  char *const data = new char[bytes.size() + 1];
  std::memcpy(data, bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
  *output = data;
  return 0;
}

// Borrows the C caller's strings for the length of one call. The stylesheet name may be null, the
// source name may not.
struct FileArguments {
  const char *xml;
  const char *xsl;
};

// The source must be set, since runPrebuilt dereferences it; the stylesheet may be null.
struct PrebuiltArguments {
  const KestroParsedSource *source;
  const KestroCompiledStylesheet *stylesheet;
};

int runFiles(KestroTransformer &transformer, const XSLTResultTarget &target, const void *raw) {
  const auto &arguments = *static_cast<const FileArguments *>(raw);
  kestro::MemoryManager &manager = transformer.getMemoryManager();
  const XSLTInputSource source(arguments.xml, manager);
  // Without a stylesheet name the two-argument transform is used, which leaves finding the
  // stylesheet to the transformer.
  if (arguments.xsl == nullptr) {
    return transformer.transform(source, target);
  }
  const XSLTInputSource stylesheet(arguments.xsl, manager);
  return transformer.transform(source, stylesheet, target);
}

// The source is passed by reference and the stylesheet as a pointer, so a null stylesheet reaches
// the facade, while a null source has to be turned away by the callers beforehand.
int runPrebuilt(KestroTransformer &transformer, const XSLTResultTarget &target, const void *raw) {
  const auto &arguments = *static_cast<const PrebuiltArguments *>(raw);
  return transformer.transform(*arguments.source, arguments.stylesheet, target);
}

// An empty name gives a target with no file name set. The name is read without a test, so callers
// must have ruled out null.
XSLTResultTarget fileTarget(const char *outFileName, kestro::MemoryManager &manager) {
  XSLTResultTarget target(manager);
  if (*outFileName != '\0') {
    target.setFileName(outFileName);
  }
  return target;
}

} // namespace

extern "C" {

int KestroInitialize(void) {
  try {
    tovra::XMLPlatformUtils::Initialize();
    // If the library fails to start, the parser layer started just before is shut down again, so a
    // failed call leaves nothing for KestroTerminate to undo.
    try {
      KestroTransformer::initialize(kestro::KestroMemMgrs::getDefaultTovraMemMgr());
    } catch (...) {
      tovra::XMLPlatformUtils::Terminate();
      throw;
    }
    // Counted only once both layers are up. Two successful calls make the count 2, and each needs
    // its own KestroTerminate.
    ++s_initCount;
    return KESTRO_SUCCESS;
  } catch (...) {
    return KESTRO_LIBRARY_ERROR;
  }
}

void KestroTerminate(void) {
  // A call too many is ignored, so the layers are not terminated more often than they were
  // initialised.
  if (s_initCount == 0) {
    return;
  }
  // Lowered before the shutdown, so the count falls even if one of the calls below throws. The
  // library goes down before the parser layer it was started on.
  --s_initCount;
  try {
    KestroTransformer::terminate();
    tovra::XMLPlatformUtils::Terminate();
  } catch (...) {
  }
}

KestroHandle CreateKestroTransformer(void) {
  // Null is returned both before any successful KestroInitialize and when construction throws.
  // There is no transformer to ask for a reason in either case.
  if (s_initCount == 0) {
    return nullptr;
  }
  try {
    return reinterpret_cast<KestroHandle>(
        new KestroTransformer(kestro::KestroMemMgrs::getDefaultTovraMemMgr()));
  } catch (...) {
    return nullptr;
  }
}

void DeleteKestroTransformer(KestroHandle transformer) {
  try {
    // Deleting null does nothing, so a handle from a failed create may be passed.
    delete transformerOf(transformer);
  } catch (...) {
  }
}

int KestroTransformToFile(const char *xmlFileName, const char *xslFileName,
                          const char *outFileName, KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  // The stylesheet name is left out of the test on purpose, because null is a valid choice for it,
  // handled in runFiles. A rejected call returns before it touches the transformer and so leaves
  // no text there.
  if (t == nullptr || xmlFileName == nullptr || outFileName == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  // The lambda may capture by reference because boundary runs it at once and keeps nothing of it.
  return boundary([&] {
    const FileArguments arguments{xmlFileName, xslFileName};
    // The target is a temporary that lives until runFiles has returned, long enough for the
    // transform that writes through it.
    return runFiles(*t, fileTarget(outFileName, t->getMemoryManager()), &arguments);
  });
}

int KestroTransformToFilePrebuilt(KestroParsedSourceHandle parsedSource,
                                  KestroCompiledStylesheetHandle stylesheet,
                                  const char *outFileName, KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  // A null stylesheet handle is let through, as with the file names above.
  if (t == nullptr || parsedSource == nullptr || outFileName == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    const PrebuiltArguments arguments{sourceOf(parsedSource), stylesheetOf(stylesheet)};
    return runPrebuilt(*t, fileTarget(outFileName, t->getMemoryManager()), &arguments);
  });
}

int KestroTransformToData(const char *xmlFileName, const char *xslFileName, char **output,
                          KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  // Tests the address that receives the result, not what it holds: the old value of *output is
  // neither read nor freed.
  if (t == nullptr || xmlFileName == nullptr || output == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    const FileArguments arguments{xmlFileName, xslFileName};
    // On success the caller owns the buffer and gives it back through KestroFreeData.
    return toData(*t, output, runFiles, &arguments);
  });
}

int KestroTransformToDataPrebuilt(KestroParsedSourceHandle parsedSource,
                                  KestroCompiledStylesheetHandle stylesheet, char **output,
                                  KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || parsedSource == nullptr || output == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    const PrebuiltArguments arguments{sourceOf(parsedSource), stylesheetOf(stylesheet)};
    return toData(*t, output, runPrebuilt, &arguments);
  });
}

// Must be used for the buffers made by toData instead of the C library's free, since they come
// from new[]. Null is allowed.
void KestroFreeData(char *data) { delete[] data; }

int KestroTransformToHandler(const char *xmlFileName, const char *xslFileName,
                             KestroHandle transformer, void *outputHandle,
                             KestroOutputHandlerType outputHandler,
                             KestroFlushHandlerType flushHandler) {
  KestroTransformer *const t = transformerOf(transformer);
  // Only the output handler is required. The flush handler and the caller's own outputHandle go on
  // to the transformer unchecked, and null is possible for both.
  if (t == nullptr || xmlFileName == nullptr || outputHandler == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    kestro::MemoryManager &manager = t->getMemoryManager();
    const XSLTInputSource source(xmlFileName, manager);
    // Output goes straight to the caller's function instead of a string, so pieces may already
    // have been delivered when a failure code comes back.
    if (xslFileName == nullptr) {
      return t->transform(source, outputHandle, outputHandler, flushHandler);
    }
    const XSLTInputSource stylesheet(xslFileName, manager);
    return t->transform(source, stylesheet, outputHandle, outputHandler, flushHandler);
  });
}

int KestroTransformToHandlerPrebuilt(KestroParsedSourceHandle parsedSource,
                                     KestroCompiledStylesheetHandle stylesheet,
                                     KestroHandle transformer, void *outputHandle,
                                     KestroOutputHandlerType outputHandler,
                                     KestroFlushHandlerType flushHandler) {
  KestroTransformer *const t = transformerOf(transformer);
  // The order of the parameters differs from the file and data forms: here the transformer comes
  // before the output arguments.
  if (t == nullptr || parsedSource == nullptr || outputHandler == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    return t->transform(*sourceOf(parsedSource), stylesheetOf(stylesheet), outputHandle,
                        outputHandler, flushHandler);
  });
}

int KestroCompileStylesheet(const char *xslFileName, KestroHandle transformer,
                            KestroCompiledStylesheetHandle *stylesheet) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || xslFileName == nullptr || stylesheet == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    const XSLTInputSource source(xslFileName, t->getMemoryManager());
    const KestroCompiledStylesheet *compiled = nullptr;
    const int code = t->compileStylesheet(source, compiled);
    // The handle is written only on success, so after a failure the caller's variable keeps its
    // old value. The C handle type has no const, so it is cast away here and restored by
    // stylesheetOf.
    if (code == 0) {
      *stylesheet = reinterpret_cast<KestroCompiledStylesheetHandle>(
          const_cast<KestroCompiledStylesheet *>(compiled));
    }
    return code;
  });
}

int KestroCompileStylesheetFromStream(const char *xslData, unsigned long length,
                                      KestroHandle transformer,
                                      KestroCompiledStylesheetHandle *stylesheet) {
  KestroTransformer *const t = transformerOf(transformer);
  // Null data is accepted only with length 0: (null, 0) is read as an empty stylesheet and left to
  // the compiler to judge, (null, 5) is refused.
  if (t == nullptr || (xslData == nullptr && length > 0) || stylesheet == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    // The length alone decides how much is read, so the data needs no closing zero. The bytes are
    // copied, and the caller's buffer is not used after the return.
    std::istringstream bytes(std::string(xslData == nullptr ? "" : xslData, length));
    // The source refers to the stream by address, so the stream has to stay alive until
    // compileStylesheet is done.
    const XSLTInputSource source(&bytes, t->getMemoryManager());
    const KestroCompiledStylesheet *compiled = nullptr;
    const int code = t->compileStylesheet(source, compiled);
    if (code == 0) {
      *stylesheet = reinterpret_cast<KestroCompiledStylesheetHandle>(
          const_cast<KestroCompiledStylesheet *>(compiled));
    }
    return code;
  });
}

int KestroDestroyCompiledStylesheet(KestroCompiledStylesheetHandle stylesheet,
                                    KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  // Only the transformer is tested here; the code for a stylesheet handle it does not accept comes
  // from destroyStylesheet.
  if (t == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] { return t->destroyStylesheet(stylesheetOf(stylesheet)); });
}

int KestroParseSource(const char *xmlFileName, KestroHandle transformer,
                      KestroParsedSourceHandle *parsedSource) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || xmlFileName == nullptr || parsedSource == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    const XSLTInputSource source(xmlFileName, t->getMemoryManager());
    const KestroParsedSource *parsed = nullptr;
    const int code = t->parseSource(source, parsed, false);
    // As with compiled stylesheets, the handle is set on success alone. It is released through
    // KestroDestroyParsedSource.
    if (code == 0) {
      *parsedSource =
          reinterpret_cast<KestroParsedSourceHandle>(const_cast<KestroParsedSource *>(parsed));
    }
    return code;
  });
}

int KestroParseSourceFromStream(const char *xmlData, unsigned long length,
                                KestroHandle transformer, KestroParsedSourceHandle *parsedSource) {
  KestroTransformer *const t = transformerOf(transformer);
  // Same rule as for stylesheet data: a null pointer passes only when the length is 0.
  if (t == nullptr || (xmlData == nullptr && length > 0) || parsedSource == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] {
    // Copies the caller's bytes by length, so the text may hold zero bytes and the buffer may be
    // reused after the call.
    std::istringstream bytes(std::string(xmlData == nullptr ? "" : xmlData, length));
    const XSLTInputSource source(&bytes, t->getMemoryManager());
    const KestroParsedSource *parsed = nullptr;
    const int code = t->parseSource(source, parsed, false);
    if (code == 0) {
      *parsedSource =
          reinterpret_cast<KestroParsedSourceHandle>(const_cast<KestroParsedSource *>(parsed));
    }
    return code;
  });
}

int KestroDestroyParsedSource(KestroParsedSourceHandle parsedSource, KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr) {
    return KESTRO_LIBRARY_ERROR;
  }
  return boundary([&] { return t->destroyParsedSource(sourceOf(parsedSource)); });
}

void KestroSetStylesheetParam(const char *name, const char *expression, KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  // A void function has no way to report: missing arguments make the call do nothing, and the code
  // from boundary is dropped, so a parameter that could not be set goes unnoticed here.
  if (t == nullptr || name == nullptr || expression == nullptr) {
    return;
  }
  boundary([&] {
    t->setStylesheetParam(name, expression);
    return 0;
  });
}

void KestroSetStylesheetParamUTF(const KestroUTF16Char *name, const KestroUTF16Char *expression,
                                 KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || name == nullptr || expression == nullptr) {
    return;
  }
  boundary([&] {
    kestro::MemoryManager &manager = t->getMemoryManager();
    // The units are reinterpreted, not converted, so both character types must have the same width
    // and encoding. No length is passed, so both strings must end in a zero unit.
    t->setStylesheetParam(
        kestro::KestroDOMString(reinterpret_cast<const kestro::KestroDOMChar *>(name), manager),
        kestro::KestroDOMString(reinterpret_cast<const kestro::KestroDOMChar *>(expression),
                                manager));
    return 0;
  });
}

void KestroSetStylesheetParamNodeset(const char *name, KestroParsedSourceHandle parsedSource,
                                     KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || name == nullptr || parsedSource == nullptr) {
    return;
  }
  boundary([&] {
    // What is passed is the address of the parsed source's own document; no copy is made here. The
    // parsed source should therefore outlive the transforms that use the parameter.
    t->setStylesheetParam(name, reinterpret_cast<kestro::KestroNode *>(
                                    sourceOf(parsedSource)->getDocument()));
    return 0;
  });
}

void KestroSetStylesheetParamUTFNodeset(const KestroUTF16Char *name,
                                        KestroParsedSourceHandle parsedSource,
                                        KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || name == nullptr || parsedSource == nullptr) {
    return;
  }
  boundary([&] {
    // Only the name differs from the form above; the node is again the document inside the parsed
    // source.
    t->setStylesheetParam(
        kestro::KestroDOMString(reinterpret_cast<const kestro::KestroDOMChar *>(name),
                                t->getMemoryManager()),
        reinterpret_cast<kestro::KestroNode *>(sourceOf(parsedSource)->getDocument()));
    return 0;
  });
}

void KestroSetStylesheetParamNumber(const char *name, double number, KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || name == nullptr) {
    return;
  }
  boundary([&] {
    // The double picks the numeric overload, so the value is not written out as an expression and
    // parsed again.
    t->setStylesheetParam(name, number);
    return 0;
  });
}

void KestroSetStylesheetParamUTFNumber(const KestroUTF16Char *name, double number,
                                       KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr || name == nullptr) {
    return;
  }
  boundary([&] {
    // The name is built as a temporary string with the transformer's memory manager, which lasts
    // for this call only.
    t->setStylesheetParam(
        kestro::KestroDOMString(reinterpret_cast<const kestro::KestroDOMChar *>(name),
                                t->getMemoryManager()),
        number);
    return 0;
  });
}

void KestroClearStylesheetParams(KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  if (t == nullptr) {
    return;
  }
  boundary([&] {
    t->clearStylesheetParams();
    return 0;
  });
}

const char *KestroGetLastError(KestroHandle transformer) {
  KestroTransformer *const t = transformerOf(transformer);
  // Calls refused for a null argument never reached the transformer, so the text returned for a
  // valid handle can belong to an earlier operation.
  return t == nullptr ? s_nullHandle : t->getLastError();
}

} // extern "C"
