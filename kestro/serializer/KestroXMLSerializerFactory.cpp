/*
 * Chooses an XML serializer variant from the output properties and calls the function registered
 * for it. create() settles the version, the encoding and the writer family in turn, then uses
 * version, family and the indent flag to find the creator in s_creators. Settling the encoding
 * also changes the writer's stream, so it is more than a lookup. The table is shared by the whole
 * process without a lock, and setCreator has to fill an entry before create() can use it.
 */
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"

#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/Writer.hpp"

#include <stdexcept>

namespace kestro {

namespace {

const KestroDOMChar s_version11[] = u"1.1";

// Indexed by writer family, version and indenting. Filled during start-up, read during
// transforms; the library's start-up rules keep the two apart.
KestroXMLSerializerFactory::CreateFunction s_creators[3][2][2] = {};

} // namespace

FormatterListener::eXMLVersion
KestroXMLSerializerFactory::selectVersion(const KestroDOMString &version) {
  // "1.10", "2.0" and an empty string therefore all select XML 1.0.
  return KestroDOMString::equals(version, s_version11) ? FormatterListener::XML_VERSION_1_1
                                                       : FormatterListener::XML_VERSION_1_0;
}

KestroDOMString &KestroXMLSerializerFactory::resolveEncoding(Writer &writer,
                                                             const KestroDOMString &encoding,
                                                             KestroDOMString &result) {
  result.assign(encoding);
  KestroOutputStream *const stream = writer.getStream();
  if (stream == nullptr) {
    // The text stays UTF-16 on its way to the writer; an empty name would otherwise be
    // declared as encoding="".
    if (result.empty()) {
      result.assign(KestroTranscodingServices::s_utf16String);
    }
    return result;
  }
  if (result.empty()) {
    result.assign(KestroTranscodingServices::s_utf8String);
    // The stream is told about the default too, so that the bytes it produces match the name the
    // serializer declares.
    stream->setOutputEncoding(result);
    return result;
  }
  try {
    // The stream itself decides whether it supports the name. Only UnsupportedEncodingException
    // leads to the fallback; other exceptions go on to the caller.
    stream->setOutputEncoding(result);
  } catch (const KestroOutputStream::UnsupportedEncodingException &) {
    // Result and stream change together: updating only one would declare an encoding that the
    // bytes do not have. An exception from this second attempt is not caught here.
    result.assign(KestroTranscodingServices::s_utf8String);
    stream->setOutputEncoding(result);
  }
  return result;
}

KestroXMLSerializerFactory::eWriterFamily
KestroXMLSerializerFactory::selectWriterFamily(const KestroDOMString &encoding, bool hasStream) {
  // Without a byte stream nothing encodes the text: it reaches the writer as UTF-16.
  if (!hasStream || KestroTranscodingServices::encodingIsUTF16(encoding)) {
    return WRITER_UTF16;
  }
  if (KestroTranscodingServices::encodingIsUTF8(encoding)) {
    return WRITER_UTF8;
  }
  return WRITER_OTHER;
}

void KestroXMLSerializerFactory::setCreator(eWriterFamily family,
                                            FormatterListener::eXMLVersion version, bool indenting,
                                            CreateFunction creator) {
  // The enumerators serve as subscripts without a range check, so they must stay below the table's
  // bounds of 3 and 2; a new writer family needs a larger table. Registering a variant again
  // replaces its earlier creator.
  s_creators[family][version][indenting ? 1 : 0] = creator;
}

KestroXMLSerializerFactory::CreateFunction
KestroXMLSerializerFactory::getCreator(eWriterFamily family, FormatterListener::eXMLVersion version,
                                       bool indenting) {
  // A variant that was never registered gives null, because the table starts out zeroed.
  return s_creators[family][version][indenting ? 1 : 0];
}

FormatterListener *KestroXMLSerializerFactory::create(
    MemoryManager &manager, Writer &writer, const KestroDOMString &version, bool doIndent,
    int indent, const KestroDOMString &encoding, const KestroDOMString & /* mediaType */,
    const KestroDOMString &doctypeSystem, const KestroDOMString &doctypePublic, bool xmlDecl,
    const KestroDOMString &standalone) {
  const FormatterListener::eXMLVersion xmlVersion = selectVersion(version);
  KestroDOMString resolved(manager);
  resolveEncoding(writer, encoding, resolved);
  // Uses the resolved name: if the stream rejected "x-none", resolved now holds "UTF-8" and the
  // family is WRITER_UTF8, not WRITER_OTHER.
  const eWriterFamily family = selectWriterFamily(resolved, writer.getStream() != nullptr);

  const CreateFunction creator = getCreator(family, xmlVersion, doIndent);
  // By now the stream's encoding has been set, and it stays set when this throws.
  if (creator == nullptr) {
    throw std::logic_error("no XML serializer is registered for this output variant");
  }
  // Without indenting the creator gets 0, whatever indent the caller passed.
  return creator(manager, writer, resolved, doctypeSystem, doctypePublic, xmlDecl, standalone,
                 doIndent ? indent : 0);
}

} // namespace kestro
