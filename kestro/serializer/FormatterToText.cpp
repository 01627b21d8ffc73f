/*
 * Writes the character data of a result to a Writer and drops elements, comments, processing
 * instructions and entity references. The text events all lead to characters(), which can turn
 * line feeds and CR LF pairs into the stream's newline string. A pair may be split between two
 * calls, so a trailing carriage return is held in m_pendingCarriageReturn until later text or
 * endDocument() settles it. The constructors that take a writer, setWriter() and setEncoding()
 * call update() to match the newline string and, when an encoding was given, the character limit
 * to the stream.
 */
#include "kestro/serializer/FormatterToText.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/Writer.hpp"

namespace kestro {

namespace {
const KestroDOMChar s_crlf[] = u"\r\n";
} // namespace

FormatterToText::FormatterToText(MemoryManager &manager)
    : FormatterListener(OUTPUT_METHOD_TEXT), m_encoding(manager) {}

FormatterToText::FormatterToText(Writer &writer, bool normalizeLinefeed,
                                 bool handleIgnorableWhitespace, MemoryManager &manager)
    : FormatterListener(OUTPUT_METHOD_TEXT), m_writer(&writer), m_encoding(manager),
      m_normalizeLinefeed(normalizeLinefeed),
      m_handleIgnorableWhitespace(handleIgnorableWhitespace) {
  // No encoding was given, so the stream keeps its own and only the newline string is taken from
  // it.
  update(false);
}

FormatterToText::FormatterToText(Writer &writer, const KestroDOMString &encoding,
                                 bool normalizeLinefeed, bool handleIgnorableWhitespace,
                                 MemoryManager &manager)
    : FormatterListener(OUTPUT_METHOD_TEXT), m_writer(&writer), m_encoding(encoding, manager),
      m_haveEncoding(true), m_normalizeLinefeed(normalizeLinefeed),
      m_handleIgnorableWhitespace(handleIgnorableWhitespace) {
  if (m_encoding.empty()) {
    m_encoding = KestroTranscodingServices::s_utf8String;
  }
  update(true);
}

FormatterToText *FormatterToText::create(MemoryManager &manager, Writer &writer,
                                         const KestroDOMString &encoding, bool normalizeLinefeed,
                                         bool handleIgnorableWhitespace) {
  return new (&manager)
      FormatterToText(writer, encoding, normalizeLinefeed, handleIgnorableWhitespace, manager);
}

FormatterToText::~FormatterToText() = default;

void FormatterToText::update(bool useEncoding) {
  // CR LF is the fallback when there is no writer or the writer has no stream.
  m_newlineString = s_crlf;
  m_newlineStringLength = 2;
  if (m_writer == nullptr) {
    return;
  }
  KestroOutputStream *stream = m_writer->getStream();
  if (stream != nullptr) {
    m_newlineString = stream->getNewlineString();
    m_newlineStringLength = kestro::length(m_newlineString);
  }
  if (!useEncoding) {
    return;
  }
  // With no stream to take the encoding, the limit drops to the ASCII range.
  if (stream == nullptr) {
    m_maxCharacter = 0x7F;
    return;
  }
  try {
    stream->setOutputEncoding(m_encoding);
  } catch (const KestroOutputStream::UnsupportedEncodingException &) {
    // An unsupported encoding is replaced by UTF-8, and m_encoding then reports the replacement.
    // This second call is outside the try, so an exception from it reaches the caller.
    m_encoding = KestroTranscodingServices::s_utf8String;
    m_haveEncoding = true;
    stream->setOutputEncoding(m_encoding);
  }
  // Asks the stream rather than using m_encoding, so the limit follows the encoding in effect.
  m_maxCharacter = KestroTranscodingServices::getMaximumCharacterValue(stream->getOutputEncoding());
}

void FormatterToText::setWriter(Writer *writer) {
  m_writer = writer;
  update(m_haveEncoding);
}

void FormatterToText::setEncoding(const KestroDOMString &encoding) {
  m_encoding = encoding;
  m_haveEncoding = true;
  if (m_encoding.empty()) {
    m_encoding = KestroTranscodingServices::s_utf8String;
  }
  update(true);
}

// Does not touch the stream, which keeps its encoding; a later setWriter() will not impose one
// either.
void FormatterToText::clearEncoding() {
  m_encoding.clear();
  m_maxCharacter = 0xFFFF;
  m_haveEncoding = false;
}

void FormatterToText::writeNewline() { m_writer->write(m_newlineString, 0, m_newlineStringLength); }

void FormatterToText::writeHeldCarriageReturn() {
  if (m_pendingCarriageReturn) {
    m_pendingCarriageReturn = false;
    m_writer->write(u'\r');
  }
}

// Needs a writer, unlike endDocument(), which accepts none.
void FormatterToText::characters(const KestroDOMChar *const chars, const size_type length) {
  if (length == 0) {
    return;
  }
  if (!m_normalizeLinefeed) {
    // Nothing is held back without normalisation, but a carriage return held from before
    // the flag was cleared still belongs before this text.
    writeHeldCarriageReturn();
    m_writer->write(chars, 0, length);
    return;
  }
  size_type i = 0;
  if (m_pendingCarriageReturn) {
    m_pendingCarriageReturn = false;
    if (chars[0] == u'\n') {
      writeNewline();
      i = 1;
    } else {
      m_writer->write(u'\r');
    }
  }
  // runStart is the first unit not yet written. For "a\r\nb" the pair is found at i = 1: "a" and a
  // newline are written, runStart becomes 3, and the final write sends "b".
  size_type runStart = i;
  for (; i < length; ++i) {
    const KestroDOMChar ch = chars[i];
    if (ch == u'\n') {
      m_writer->write(chars, runStart, i - runStart);
      writeNewline();
      runStart = i + 1;
    } else if (ch == u'\r') {
      // The matching line feed may open the next call, so the decision waits.
      if (i + 1 == length) {
        m_writer->write(chars, runStart, i - runStart);
        m_pendingCarriageReturn = true;
        return;
      }
      // A carriage return without a line feed after it stays in the run and is written unchanged.
      if (chars[i + 1] == u'\n') {
        m_writer->write(chars, runStart, i - runStart);
        writeNewline();
        ++i;
        runStart = i + 1;
      }
    }
  }
  m_writer->write(chars, runStart, length - runStart);
}

// Text output has no escaping to switch off, so raw text is handled, and its line ends normalised,
// like any other.
void FormatterToText::charactersRaw(const KestroDOMChar *const chars, const size_type length) {
  characters(chars, length);
}

void FormatterToText::cdata(const KestroDOMChar *const chars, const size_type length) {
  characters(chars, length);
}

void FormatterToText::ignorableWhitespace(const KestroDOMChar *const chars,
                                          const size_type length) {
  if (m_handleIgnorableWhitespace) {
    characters(chars, length);
  }
}

void FormatterToText::endDocument() {
  if (m_writer == nullptr) {
    return;
  }
  // No line feed can follow now, so a held carriage return goes out as itself, before the flush.
  writeHeldCarriageReturn();
  m_writer->flush();
}

// Keeps a carriage return held from an unfinished document out of the next one.
void FormatterToText::startDocument() { m_pendingCarriageReturn = false; }
void FormatterToText::endElement(const KestroDOMChar *const) {}
void FormatterToText::processingInstruction(const KestroDOMChar *const,
                                            const KestroDOMChar *const) {}
void FormatterToText::resetDocument() {}
void FormatterToText::setDocumentLocator(const tovra::Locator *const) {}
void FormatterToText::startElement(const KestroDOMChar *const, AttributeListType &) {}
void FormatterToText::comment(const KestroDOMChar *const) {}
void FormatterToText::entityReference(const KestroDOMChar *const) {}

} // namespace kestro
