// Writes a list of nodes, or a text, as one result document through one of the library's
// serializers, the way copying them into a result with that output method would write them.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/FormatterToText.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/serializer/NodeSetSerializer.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace kestro::cli {

enum class OutputMethod { XML, HTML, Text };

struct SerializeOptions {
  OutputMethod method = OutputMethod::XML;
  /// Empty: the method's default (UTF-8).
  std::u16string encoding;
  bool indent = false;
};

/// Runs `produce(listener, copier)` between the start and the end of one result document
/// written with the chosen method to `out`. Throws the library's exceptions (an
/// unsupported encoding, a character an encoding cannot write where no reference is
/// allowed, a failed write). Returns the number of attribute and namespace nodes skipped.
template <class Produce>
unsigned serializeResult(const SerializeOptions &options, std::ostream &out, MemoryManager &manager,
                         Produce &&produce) {
  KestroStdOutputStream stream(out, manager);
  KestroOutputStreamPrintWriter writer(stream);
  const KestroDOMString encoding(options.encoding.empty() ? u"UTF-8" : options.encoding.c_str(),
                                 manager);
  const KestroDOMString none(manager);

  // An encoding the output cannot use is an error here, not a quiet fallback to UTF-8.
  // (The serializers set the stream's encoding themselves; setting it twice would write
  // a byte order mark twice.)
  if (!KestroTranscodingServices::encodingIsUTF16(encoding)) {
    KestroTranscodingServices::eCode code = KestroTranscodingServices::OK;
    KestroOutputTranscoder *probe =
        KestroTranscodingServices::makeNewTranscoder(manager, encoding, code, 1024);
    KestroTranscodingServices::destroyTranscoder(probe);
    if (code != KestroTranscodingServices::OK || probe == nullptr)
      throw KestroOutputStream::UnsupportedEncodingException(encoding, manager);
  }

  std::unique_ptr<FormatterListener> listener;
  switch (options.method) {
  case OutputMethod::XML:
    listener.reset(KestroXMLSerializerFactory::create(
        manager, writer, KestroDOMString(u"1.0", manager), options.indent, 0, encoding, none, none,
        none, true, none));
    break;
  case OutputMethod::HTML:
    listener.reset(FormatterToHTML::create(manager, writer, encoding, none, none, none,
                                           options.indent, 0, true, false));
    break;
  case OutputMethod::Text:
    listener.reset(FormatterToText::create(manager, writer, encoding));
    break;
  }

  NodeSetSerializer copier(*listener, manager);
  listener->startDocument();
  produce(*listener, copier);
  listener->endDocument();
  writer.flush();
  return copier.skipped();
}

/// Serializes `nodes`, in the order given, as one result document.
inline unsigned serializeNodes(const NodeRefListBase &nodes, const SerializeOptions &options,
                               std::ostream &out, MemoryManager &manager) {
  return serializeResult(
      options, out, manager,
      [&nodes](FormatterListener &, NodeSetSerializer &copier) { copier.copy(nodes); });
}

/// Serializes a value that is not a node-set: its string form becomes the result's text.
inline void serializeText(const KestroDOMString &text, const SerializeOptions &options,
                          std::ostream &out, MemoryManager &manager) {
  serializeResult(options, out, manager, [&text](FormatterListener &listener, NodeSetSerializer &) {
    if (!text.empty())
      listener.characters(text.c_str(), text.length());
  });
}

} // namespace kestro::cli
