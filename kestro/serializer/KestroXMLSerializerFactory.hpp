// Picks and makes the XML serializer for a set of output properties.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

class Writer;

/// Makes the XML serializer for xsl:output's properties: the writer family follows the
/// encoding (UTF-8, UTF-16, any other), the character rules follow the version ("1.1"
/// exactly selects XML 1.1) and the indent flag selects the indenting variant.
///
/// The serializers register themselves (setCreator), normally from the serializer
/// tables' initialisation, so that this factory does not depend on the serializer
/// template. create() with no creator registered for the chosen variant throws
/// std::logic_error: that is a start-up fault, not a property of the input.
class KestroXMLSerializerFactory {
public:
  enum eWriterFamily { WRITER_UTF8 = 0, WRITER_UTF16 = 1, WRITER_OTHER = 2 };

  /// Makes one variant, from `manager`, owned by the caller (destroy with delete).
  using CreateFunction = FormatterListener *(*)(MemoryManager &manager, Writer &writer,
                                                const KestroDOMString &encoding,
                                                const KestroDOMString &doctypeSystem,
                                                const KestroDOMString &doctypePublic, bool xmlDecl,
                                                const KestroDOMString &standalone, int indent);

  /// A new XML serializer from `manager`, owned by the caller. The media type is not
  /// passed on. With a writer that has a stream, the stream's encoding is set: an empty
  /// encoding becomes "UTF-8", and one the stream rejects is replaced by "UTF-8".
  static FormatterListener *
  create(MemoryManager &manager, Writer &writer, const KestroDOMString &version, bool doIndent,
         int indent, const KestroDOMString &encoding, const KestroDOMString &mediaType,
         const KestroDOMString &doctypeSystem, const KestroDOMString &doctypePublic, bool xmlDecl,
         const KestroDOMString &standalone);

  /// The encoding the serializer will declare, set on the writer's stream when there is
  /// one (empty or rejected: "UTF-8"). Without a stream the name stays as given, except
  /// that an empty one becomes "UTF-16", the form the text actually takes.
  static KestroDOMString &resolveEncoding(Writer &writer, const KestroDOMString &encoding,
                                          KestroDOMString &result);
  /// UTF-8 names give WRITER_UTF8, UTF-16 names WRITER_UTF16, others WRITER_OTHER. With no
  /// stream behind the writer the text stays UTF-16 whatever the name, so `hasStream`
  /// false gives WRITER_UTF16.
  static eWriterFamily selectWriterFamily(const KestroDOMString &encoding, bool hasStream);
  /// XML 1.1 for "1.1" exactly, XML 1.0 otherwise.
  static FormatterListener::eXMLVersion selectVersion(const KestroDOMString &version);

  /// Installs (or, with null, removes) the maker of one variant.
  static void setCreator(eWriterFamily family, FormatterListener::eXMLVersion version,
                         bool indenting, CreateFunction creator);
  static CreateFunction getCreator(eWriterFamily family, FormatterListener::eXMLVersion version,
                                   bool indenting);
};

} // namespace kestro
