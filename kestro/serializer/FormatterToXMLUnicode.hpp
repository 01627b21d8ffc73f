// The XML output method: one template over writer, character rules and indentation.
#pragma once

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/serializer/CharFunctor1_0.hpp"
#include "kestro/serializer/CharFunctor1_1.hpp"
#include "kestro/serializer/KestroDummyIndentWriter.hpp"
#include "kestro/serializer/KestroIndentWriter.hpp"
#include "kestro/serializer/KestroOtherEncodingWriter.hpp"
#include "kestro/serializer/KestroUTF16Writer.hpp"
#include "kestro/serializer/KestroUTF8Writer.hpp"
#include "kestro/serializer/KestroXMLSerializerBase.hpp"
#include "kestro/serializer/Writer.hpp"
#include "tovra/sax/AttributeList.hpp"

namespace kestro {

/// An XML serializer. WriterType buffers and encodes (KestroUTF8Writer,
/// KestroUTF16Writer, KestroOtherEncodingWriter); CharPredicates is CharFunctor1_0 or
/// CharFunctor1_1; IndentHandler is KestroIndentWriter or KestroDummyIndentWriter over
/// the same writer. Every per-character decision is inline: a table lookup for units
/// below the table's range, and runs of ordinary units go to the writer in one call.
///
/// Character references are written in decimal. The twelve instantiations are named
/// below and registered with KestroXMLSerializerFactory by XMLSupportInit.
template <class WriterType, class CharPredicates, template <class> class IndentHandlerTemplate,
          FormatterListener::eXMLVersion Version>
class FormatterToXMLUnicode : public KestroXMLSerializerBase {
public:
  using WriterTypeT = WriterType;
  using IndentHandler = IndentHandlerTemplate<WriterType>;

  // The indent handler is built on m_writer, so m_writer has to be constructed first. It receives
  // indent as given, while m_indent keeps a clamped copy: for -1 the handler sees -1 and
  // getIndent() reports 0.
  FormatterToXMLUnicode(Writer &writer, const KestroDOMString &encoding,
                        const KestroDOMString &doctypeSystem, const KestroDOMString &doctypePublic,
                        bool xmlDecl, const KestroDOMString &standalone, int indent,
                        MemoryManager &manager)
      : KestroXMLSerializerBase(manager, Version, encoding, doctypeSystem, doctypePublic, xmlDecl,
                                standalone),
        m_writer(writer, manager), m_indentHandler(m_writer, indent, manager),
        m_indent(indent < 0 ? 0 : indent) {
    // The stop tables are read only by the ASCII fast path in writeEscaped(), which sits under the
    // same condition. For other writers they stay all false and are not consulted.
    if constexpr (WriterType::s_copiesASCII) {
      const bool lineFeedAsItself = m_writer.newlineIsLineFeed();
      for (unsigned int c = 0; c < 0x80; ++c) {
        // range() is true for units beyond the predicate table, hence the negation. The content
        // and attribute predicates are asked only about units inside it.
        const bool inRange = !CharPredicates::range(c);
        // When the newline sequence is a plain line feed, text such as "a\nb" can be copied in one
        // go. The exemption does not extend to attribute values, where a line feed has to become a
        // reference.
        m_textStops[c] = inRange && CharPredicates::content(c) && !(c == u'\n' && lineFeedAsItself);
        m_attributeStops[c] = inRange && CharPredicates::attribute(c);
      }
    }
  }

  ~FormatterToXMLUnicode() override = default;

  static FormatterToXMLUnicode *create(MemoryManager &manager, Writer &writer,
                                       const KestroDOMString &encoding,
                                       const KestroDOMString &doctypeSystem,
                                       const KestroDOMString &doctypePublic, bool xmlDecl,
                                       const KestroDOMString &standalone, int indent) {
    return new (&manager) FormatterToXMLUnicode(writer, encoding, doctypeSystem, doctypePublic,
                                                xmlDecl, standalone, indent, manager);
  }

  /// In the form KestroXMLSerializerFactory keeps.
  static FormatterListener *createListener(MemoryManager &manager, Writer &writer,
                                           const KestroDOMString &encoding,
                                           const KestroDOMString &doctypeSystem,
                                           const KestroDOMString &doctypePublic, bool xmlDecl,
                                           const KestroDOMString &standalone, int indent) {
    // Returning the base type gives each instantiation the same function signature, which lets one
    // factory table hold them all.
    return create(manager, writer, encoding, doctypeSystem, doctypePublic, xmlDecl, standalone,
                  indent);
  }

  Writer *getWriter() const override { return &m_writer.getWriter(); }
  int getIndent() const override { return m_indent; }

  // --- events -------------------------------------------------------------------------

  void startDocument() override {
    // Only a system identifier asks for a doctype; a public identifier alone produces none. The
    // declaration must name the root element, so it waits for the first startElement().
    m_needToOutputDoctypeDecl = !m_doctypeSystem.empty();
    if (m_shouldWriteXMLHeader) {
      writeXMLHeader();
      // Without a doctype or indenting, the root tag follows the XML header on the same line.
      if (m_needToOutputDoctypeDecl || IndentHandler::isIndenting()) {
        m_writer.outputNewline();
      }
    }
  }

  void endDocument() override {
    m_indentHandler.setStartNewLine(true);
    // No final indentation is added when white space is being preserved or text came last, as it
    // would add to that content. The flush comes after this step so that it covers whatever
    // indent() writes.
    if (IndentHandler::isIndenting() && !m_indentHandler.getPreserve() &&
        !m_indentHandler.getPrevText()) {
      m_indentHandler.indent();
    }
    flushWriter();
  }

  // The tag is left without its closing '>', because it is not yet known whether the element has
  // content. The first child event writes '>' through closeStartTag(); if none comes, endElement()
  // writes "/>". So element a with x="1" ends as <a x="1"/> when empty and as <a x="1">t</a> when
  // it holds the text t.
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override {
    if (m_needToOutputDoctypeDecl) {
      // Cleared at once so that later elements do not write the declaration again.
      m_needToOutputDoctypeDecl = false;
      writeDoctypeDecl(name);
    }
    // The parent's tag has to be closed before any indentation, which would otherwise land inside
    // that tag. This call also runs pushPreserve(), which must come before the preserve flag is
    // overwritten on the next line.
    closeStartTag();
    m_indentHandler.setPreserve(false);
    m_indentHandler.indent();
    m_indentHandler.setStartNewLine(true);

    m_writer.write(u'<');
    writeName(name);
    const size_type count = attrs.getLength();
    for (size_type i = 0; i < count; ++i) {
      m_writer.write(u' ');
      writeName(attrs.getName(i));
      m_writer.write("=\"", 2);
      const KestroDOMChar *const value = attrs.getValue(i);
      // A null value still yields a well-formed attribute, written as x="".
      if (value != nullptr) {
        writeAttrString(value, KestroDOMString::length(value));
      }
      m_writer.write(u'"');
    }
    pushElement();
    // Raised only after the element's own tag is out, so the deeper level applies to its children.
    // endElement() lowers it again whether or not there were any.
    m_indentHandler.increaseIndent();
    m_indentHandler.setPrevText(false);
  }

  void endElement(const KestroDOMChar *const name) override {
    // Lowered before indent(), so that the end tag is placed at the level of its start tag.
    m_indentHandler.decreaseIndent();
    // A true result means closeStartTag() has already written '>' for this element, so a full end
    // tag is due. popPreserve() belongs to this branch alone because pushPreserve() runs only when
    // a start tag is closed for content; calling it for empty elements would unbalance the two.
    if (popElement()) {
      m_indentHandler.indent();
      m_writer.write("</", 2);
      writeName(name);
      m_writer.write(u'>');
      m_indentHandler.popPreserve();
    } else if (m_spaceBeforeClose) {
      m_writer.write(" />", 3);
    } else {
      m_writer.write("/>", 2);
    }
    m_indentHandler.setPrevText(false);
  }

  // Markup in the input goes out as markup: "<b>" stays "<b>", and line feeds are not turned into
  // the writer's newline sequence as they are in writeCharacters().
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    closeStartTag();
    m_indentHandler.setPreserve(true);
    // Unescaped, but still only what the encoding can carry: a character it lacks is an
    // error here, never a substitute.
    m_writer.writeStrict(chars, length);
  }

  void comment(const KestroDOMChar *const data) override {
    closeStartTag();
    m_indentHandler.indent();
    m_writer.write("<!--", 4);
    // Null data gives an empty comment, <!---->.
    if (data != nullptr) {
      writeNormalized(data, KestroDOMString::length(data));
    }
    m_writer.write("-->", 3);
    m_indentHandler.setStartNewLine(true);
  }

  void entityReference(const KestroDOMChar *const name) override {
    closeStartTag();
    m_indentHandler.indent();
    m_writer.write(u'&');
    writeName(name);
    m_writer.write(u';');
  }

  // --- the serializer's own operations ------------------------------------------------

  void writeXMLHeader() override {
    // Each later literal begins with the quote that closes the value before it, and the final one
    // closes whichever value came last. With version 1.0, encoding UTF-8 and no standalone value
    // the result is <?xml version="1.0" encoding="UTF-8"?>. The order version, encoding,
    // standalone is fixed by XML.
    m_writer.write("<?xml version=\"", 15);
    writeName(m_version);
    if (!m_encoding.empty()) {
      // An unknown encoding name is never written as encoding="".
      m_writer.write("\" encoding=\"", 12);
      m_writer.writeStrict(m_encoding.c_str(), m_encoding.length());
    }
    if (!m_standalone.empty()) {
      m_writer.write("\" standalone=\"", 14);
      m_writer.writeStrict(m_standalone.c_str(), m_standalone.length());
    }
    m_writer.write("\"?>", 3);
  }

  void flushBuffer() override { m_writer.flushBuffer(); }

  void writeDoctypeDecl(const KestroDOMChar *name) override {
    m_writer.write("<!DOCTYPE ", 10);
    writeName(name);
    // With public identifier p and system identifier s this gives <!DOCTYPE a PUBLIC "p" "s">, and
    // without p it gives <!DOCTYPE a SYSTEM "s">. The system identifier is written in both forms,
    // since XML requires it after PUBLIC here.
    if (!m_doctypePublic.empty()) {
      m_writer.write(" PUBLIC \"", 9);
      m_writer.writeStrict(m_doctypePublic.c_str(), m_doctypePublic.length());
      m_writer.write("\" \"", 3);
    } else {
      m_writer.write(" SYSTEM \"", 9);
    }
    m_writer.writeStrict(m_doctypeSystem.c_str(), m_doctypeSystem.length());
    m_writer.write("\">", 2);
    m_writer.outputNewline();
  }

  void writeProcessingInstruction(const KestroDOMChar *target, const KestroDOMChar *data) override {
    closeStartTag();
    m_indentHandler.indent();
    m_writer.write("<?", 2);
    writeName(target);
    // Null and empty data are treated alike and leave just the target, as in <?t?>.
    const size_type length = data == nullptr ? 0 : KestroDOMString::length(data);
    if (length != 0) {
      // Data that already starts with white space supplies its own separator, so both "x" and " x"
      // come out as <?t x?>.
      if (!isXMLWhiteSpace(data[0])) {
        m_writer.write(u' ');
      }
      writeNormalized(data, length);
    }
    m_writer.write("?>", 2);
  }

  // The parent's start tag is closed even when length is 0. setPrevText(true) has to follow
  // closeStartTag(), which resets that flag to false.
  void writeCharacters(const KestroDOMChar *chars, size_type length) override {
    closeStartTag();
    m_indentHandler.setPreserve(true);
    writeEscaped<false>(chars, length);
    m_indentHandler.setPrevText(true);
  }

  // Units from runStart up to i are accepted but not yet written, and such a run is non-empty only
  // while a section is open. Each branch that writes something else must flush the run first to
  // keep the order. With length 0 no section is written at all.
  void writeCDATA(const KestroDOMChar *chars, size_type length) override {
    closeStartTag();
    m_indentHandler.setPreserve(true);
    // The section is opened before the first character that goes into it, so a leading
    // character that the encoding lacks leaves no empty section behind.
    bool open = false;
    size_type runStart = 0;
    size_type i = 0;
    while (i < length) {
      const unsigned int c = chars[i];
      size_type next = i + 1;
      unsigned int codePoint = c;
      if (!CharPredicates::range(c)) {
        // writeEscape() rejects only the first group and can write the second as references in
        // text. A reference has no meaning inside a CDATA section, so both groups are errors here.
        if (CharPredicates::isForbidden(c) || CharPredicates::isCharRefForbidden(c)) {
          throwIllegalCharacter(c);
        }
        if (c == u'\n') {
          // The run ends before the line feed and the next one starts after it, so the unit itself
          // is replaced by the newline sequence.
          writeRun(chars, runStart, i);
          openCDATA(open);
          m_writer.outputNewline();
          runStart = next;
          i = next;
          continue;
        }
        // The terminator is split between two sections so that it never appears whole in either.
        // For "a]]>b" the first section takes "a]]" and the second starts at '>', giving
        // <![CDATA[a]]]]><![CDATA[>b]]>. The length test keeps the look-ahead within the buffer.
        if (c == u']' && i + 2 < length && chars[i + 1] == u']' && chars[i + 2] == u'>') {
          openCDATA(open);
          writeRun(chars, runStart, i + 2);
          m_writer.write("]]><![CDATA[", 12);
          runStart = i + 2;
          i += 2;
          continue;
        }
      } else if (c >= 0xD800) {
        // An index two further on marks a valid surrogate pair. Its units are joined so that the
        // encoding is asked about the whole character: 0xD83D and 0xDE00 become 0x1F600.
        next = checkHighUnit(chars, i, length);
        if (next == i + 2) {
          codePoint = KestroUTF16::joinSurrogates(c, chars[i + 1]);
        }
      }
      if (!m_writer.canWrite(codePoint)) {
        writeRun(chars, runStart, i);
        if (open) {
          m_writer.write("]]>", 3);
          open = false;
        }
        m_writer.writeCharRef(codePoint);
        runStart = next;
      } else if (!open) {
        writeRun(chars, runStart, i);
        openCDATA(open);
        runStart = i;
      }
      i = next;
    }
    writeRun(chars, runStart, length);
    if (open) {
      m_writer.write("]]>", 3);
    }
  }

  void outputNewline() override { m_writer.outputNewline(); }

  void flushWriter() override { m_writer.flushWriter(); }

private:
  static bool isXMLWhiteSpace(KestroDOMChar c) noexcept {
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
  }

  // Each event that adds content to an element calls this before writing anything. Output and
  // state change only when markParentForChildren() returns true, so later children of the same
  // element do not write a second '>'.
  void closeStartTag() {
    if (markParentForChildren()) {
      m_writer.write(u'>');
      m_indentHandler.setPrevText(false);
      m_indentHandler.pushPreserve();
    }
  }

  void openCDATA(bool &open) {
    if (!open) {
      m_writer.write("<![CDATA[", 9);
      open = true;
    }
  }

  // The range is half-open and may be empty, so callers need not test for pending units. Callers
  // other than writeCDATA() do not check canWrite() beforehand and leave characters the encoding
  // lacks to writeContent().
  void writeRun(const KestroDOMChar *chars, size_type start, size_type end) {
    if (end > start) {
      m_writer.writeContent(chars + start, end - start);
    }
  }

  void writeName(const KestroDOMChar *name) {
    // A null name writes nothing.
    if (name == nullptr) {
      return;
    }
    if constexpr (WriterType::s_copiesASCII) {
      // Names are nearly always ASCII: copied as they are read, with no length to find
      // first; whatever follows a unit outside ASCII takes the checked path.
      name = m_writer.appendASCIIName(name);
      if (*name == 0) {
        return;
      }
    }
    m_writer.writeStrict(name, KestroDOMString::length(name));
  }

  /// A unit at or above 0xD800 at chars[i]: a valid pair or an ordinary character passes
  /// (the index after it is returned); a broken pair and a noncharacter throw.
  size_type checkHighUnit(const KestroDOMChar *chars, size_type i, size_type length) const {
    const unsigned int c = chars[i];
    if (KestroUTF16::isHighSurrogate(c)) {
      // A high surrogate at the end of the buffer is paired with 0, which fails the test and
      // throws. Both halves of a pair must therefore arrive in the same call.
      const unsigned int next = i + 1 < length ? chars[i + 1] : 0;
      if (!KestroUTF16::isLowSurrogate(next)) {
        throwInvalidSurrogatePair(c, next);
      }
      return i + 2;
    }
    // Valid pairs are stepped over as a whole, so a low surrogate met here has no high one before
    // it.
    if (KestroUTF16::isLowSurrogate(c)) {
      throwInvalidScalar(c);
    }
    // Among 16-bit units this catches 0xFFFE and 0xFFFF, which XML does not allow as characters.
    if (c >= 0xFFFE) {
      throwIllegalCharacter(c);
    }
    return i + 1;
  }

  void writeAttrString(const KestroDOMChar *chars, size_type length) {
    writeEscaped<true>(chars, length);
  }

  /// Text or an attribute value: the characters special there escaped, the rest in runs.
  template <bool InAttribute> void writeEscaped(const KestroDOMChar *chars, size_type length) {
    // Units from runStart up to i are ordinary and still unwritten. Whatever needs escaping first
    // flushes that run, then restarts it just past itself. For "a<b" the output is "a", "&lt;" and
    // "b" in that order.
    size_type runStart = 0;
    size_type i = 0;
    while (i < length) {
      if constexpr (WriterType::s_copiesASCII) {
        // With nothing held back for a run, plain ASCII goes straight to the buffer; the
        // unit it stops at is dealt with below.
        if (i == runStart) {
          i += m_writer.appendPlainASCII(chars + i, length - i,
                                         InAttribute ? m_attributeStops : m_textStops);
          runStart = i;
          if (i == length) {
            break;
          }
        }
      }
      const unsigned int c = chars[i];
      if (!CharPredicates::range(c)) {
        const bool special =
            InAttribute ? CharPredicates::attribute(c) : CharPredicates::content(c);
        if (!special) {
          ++i;
          continue;
        }
        writeRun(chars, runStart, i);
        writeEscape<InAttribute>(c);
        runStart = ++i;
        continue;
      }
      if (c < 0xD800) {
        // It lies outside the predicate table, so it needs a test of its own; it is written as
        // &#8232;.
        if (CharPredicates::isXML1_1() && c == 0x2028) {
          // A line separator is an end of line to an XML 1.1 parser.
          writeRun(chars, runStart, i);
          m_writer.writeCharRef(c);
          runStart = ++i;
          continue;
        }
        ++i;
        continue;
      }
      // A valid pair moves i by two, so a run is never cut between its halves.
      i = checkHighUnit(chars, i, length);
    }
    writeRun(chars, runStart, length);
  }

  /// One character special in text or in an attribute value (below the table's range).
  template <bool InAttribute> void writeEscape(unsigned int c) {
    switch (c) {
    case u'<':
      m_writer.write("&lt;", 4);
      return;
    case u'>':
      m_writer.write("&gt;", 4);
      return;
    case u'&':
      m_writer.write("&amp;", 5);
      return;
    case u'"':
      // Special only in attribute values, so text never gets here with it.
      m_writer.write("&quot;", 6);
      return;
    case u'\n':
      // In an attribute value a newline is kept as a reference, else a parser would
      // normalise it to a space.
      if (!InAttribute) {
        m_writer.outputNewline();
        return;
      }
      // The break leads to the reference below, so a line feed in an attribute value is written as
      // &#10;.
      break;
    default:
      break;
    }
    // Special characters without a named entity end up here. Those XML forbids outright cannot be
    // written even as references, so the check has to come before writeCharRef().
    if (CharPredicates::isForbidden(c)) {
      throwIllegalCharacter(c);
    }
    m_writer.writeCharRef(c);
  }

  /// Comments and processing instructions: nothing can be referenced there, so what the
  /// output cannot carry as itself is an error.
  void writeNormalized(const KestroDOMChar *chars, size_type length) {
    size_type runStart = 0;
    size_type i = 0;
    while (i < length) {
      const unsigned int c = chars[i];
      if (!CharPredicates::range(c)) {
        // Both groups are rejected for the reason given above: the second would need a reference.
        if (CharPredicates::isForbidden(c) || CharPredicates::isCharRefForbidden(c)) {
          throwIllegalCharacter(c);
        }
        // Only line feeds are translated, to the writer's newline sequence; the units around them
        // are written unchanged.
        if (c == u'\n') {
          writeStrictRun(chars, runStart, i);
          m_writer.outputNewline();
          runStart = i + 1;
        }
        ++i;
        continue;
      }
      i = c < 0xD800 ? i + 1 : checkHighUnit(chars, i, length);
    }
    writeStrictRun(chars, runStart, length);
  }

  // Counterpart of writeRun() for places where a reference is impossible, hence writeStrict()
  // instead of writeContent().
  void writeStrictRun(const KestroDOMChar *chars, size_type start, size_type end) {
    if (end > start) {
      m_writer.writeStrict(chars + start, end - start);
    }
  }

  // Must stay declared before m_indentHandler: members are constructed in declaration order, and
  // the handler's constructor is given this writer.
  WriterType m_writer;
  IndentHandler m_indentHandler;
  const int m_indent;
  /// The ASCII units that text and attribute values cannot copy as they are: those the
  /// character rules make special there (a line feed in text only when the newline
  /// sequence is something else).
  bool m_textStops[0x80] = {};
  bool m_attributeStops[0x80] = {};
};

// The twelve serializers.
using FormatterToXMLUnicodeUTF8_1_0 =
    FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_0, KestroDummyIndentWriter,
                          FormatterListener::XML_VERSION_1_0>;
using FormatterToXMLUnicodeUTF8_1_0_Indent =
    FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_0, KestroIndentWriter,
                          FormatterListener::XML_VERSION_1_0>;
using FormatterToXMLUnicodeUTF8_1_1 =
    FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_1, KestroDummyIndentWriter,
                          FormatterListener::XML_VERSION_1_1>;
using FormatterToXMLUnicodeUTF8_1_1_Indent =
    FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_1, KestroIndentWriter,
                          FormatterListener::XML_VERSION_1_1>;
using FormatterToXMLUnicodeUTF16_1_0 =
    FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_0, KestroDummyIndentWriter,
                          FormatterListener::XML_VERSION_1_0>;
using FormatterToXMLUnicodeUTF16_1_0_Indent =
    FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_0, KestroIndentWriter,
                          FormatterListener::XML_VERSION_1_0>;
using FormatterToXMLUnicodeUTF16_1_1 =
    FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_1, KestroDummyIndentWriter,
                          FormatterListener::XML_VERSION_1_1>;
using FormatterToXMLUnicodeUTF16_1_1_Indent =
    FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_1, KestroIndentWriter,
                          FormatterListener::XML_VERSION_1_1>;
using FormatterToXMLUnicodeOther_1_0 =
    FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_0, KestroDummyIndentWriter,
                          FormatterListener::XML_VERSION_1_0>;
using FormatterToXMLUnicodeOther_1_0_Indent =
    FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_0, KestroIndentWriter,
                          FormatterListener::XML_VERSION_1_0>;
using FormatterToXMLUnicodeOther_1_1 =
    FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_1, KestroDummyIndentWriter,
                          FormatterListener::XML_VERSION_1_1>;
using FormatterToXMLUnicodeOther_1_1_Indent =
    FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_1, KestroIndentWriter,
                          FormatterListener::XML_VERSION_1_1>;

// These declarations stop each including source file from instantiating the classes itself; the
// definitions are in FormatterToXMLUnicode.cpp. A new combination needs an alias, a declaration
// here, a definition there and a row in registerXMLSerializers().
extern template class FormatterToXMLUnicode<
    KestroUTF8Writer, CharFunctor1_0, KestroDummyIndentWriter, FormatterListener::XML_VERSION_1_0>;
extern template class FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_0, KestroIndentWriter,
                                            FormatterListener::XML_VERSION_1_0>;
extern template class FormatterToXMLUnicode<
    KestroUTF8Writer, CharFunctor1_1, KestroDummyIndentWriter, FormatterListener::XML_VERSION_1_1>;
extern template class FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_1, KestroIndentWriter,
                                            FormatterListener::XML_VERSION_1_1>;
extern template class FormatterToXMLUnicode<
    KestroUTF16Writer, CharFunctor1_0, KestroDummyIndentWriter, FormatterListener::XML_VERSION_1_0>;
extern template class FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_0, KestroIndentWriter,
                                            FormatterListener::XML_VERSION_1_0>;
extern template class FormatterToXMLUnicode<
    KestroUTF16Writer, CharFunctor1_1, KestroDummyIndentWriter, FormatterListener::XML_VERSION_1_1>;
extern template class FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_1, KestroIndentWriter,
                                            FormatterListener::XML_VERSION_1_1>;
extern template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_0,
                                            KestroDummyIndentWriter,
                                            FormatterListener::XML_VERSION_1_0>;
extern template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_0,
                                            KestroIndentWriter, FormatterListener::XML_VERSION_1_0>;
extern template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_1,
                                            KestroDummyIndentWriter,
                                            FormatterListener::XML_VERSION_1_1>;
extern template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_1,
                                            KestroIndentWriter, FormatterListener::XML_VERSION_1_1>;

/// Installs the twelve serializers in KestroXMLSerializerFactory (or, with `install`
/// false, removes them).
void registerXMLSerializers(bool install);

} // namespace kestro
