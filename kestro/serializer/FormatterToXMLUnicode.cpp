/*
 * Builds the XML serializer template for every mix of three writers, two XML versions and
 * indenting on or off, so the bulk of that code is compiled once, here. It also connects those
 * classes to the factory: registerXMLSerializers() runs install() for each one, and install()
 * stores the class's static createListener() under a key of writer family, version and indenting.
 * From then on the factory can make a serializer without naming a template. The key and the class
 * are chosen separately on each row, so the two have to be kept in step by hand.
 */
#include "kestro/serializer/FormatterToXMLUnicode.hpp"

#include "kestro/serializer/KestroXMLSerializerFactory.hpp"

namespace kestro {

// Each definition here answers an extern template declaration in the header. An extern declaration
// left without its definition can fail at link time, so add or remove them in pairs.
template class FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_0, KestroDummyIndentWriter,
                                     FormatterListener::XML_VERSION_1_0>;
template class FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_0, KestroIndentWriter,
                                     FormatterListener::XML_VERSION_1_0>;
template class FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_1, KestroDummyIndentWriter,
                                     FormatterListener::XML_VERSION_1_1>;
template class FormatterToXMLUnicode<KestroUTF8Writer, CharFunctor1_1, KestroIndentWriter,
                                     FormatterListener::XML_VERSION_1_1>;
template class FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_0, KestroDummyIndentWriter,
                                     FormatterListener::XML_VERSION_1_0>;
template class FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_0, KestroIndentWriter,
                                     FormatterListener::XML_VERSION_1_0>;
template class FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_1, KestroDummyIndentWriter,
                                     FormatterListener::XML_VERSION_1_1>;
template class FormatterToXMLUnicode<KestroUTF16Writer, CharFunctor1_1, KestroIndentWriter,
                                     FormatterListener::XML_VERSION_1_1>;
template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_0,
                                     KestroDummyIndentWriter, FormatterListener::XML_VERSION_1_0>;
template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_0, KestroIndentWriter,
                                     FormatterListener::XML_VERSION_1_0>;
template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_1,
                                     KestroDummyIndentWriter, FormatterListener::XML_VERSION_1_1>;
template class FormatterToXMLUnicode<KestroOtherEncodingWriter, CharFunctor1_1, KestroIndentWriter,
                                     FormatterListener::XML_VERSION_1_1>;

namespace {

// Serializer appears in no parameter, so it cannot be deduced and each caller names it explicitly.
template <class Serializer>
void install(bool on, KestroXMLSerializerFactory::eWriterFamily family,
             FormatterListener::eXMLVersion version, bool indenting) {
  // A null creator takes the place of the function pointer when switching off, so the same call
  // serves both directions.
  KestroXMLSerializerFactory::setCreator(family, version, indenting,
                                         on ? &Serializer::createListener : nullptr);
}

} // namespace

void registerXMLSerializers(bool on) {
  using F = KestroXMLSerializerFactory;
  const auto v10 = FormatterListener::XML_VERSION_1_0;
  const auto v11 = FormatterListener::XML_VERSION_1_1;
  // The last three arguments must repeat what the alias stands for. The compiler cannot check
  // this: with true on this row, a request for indented output would get the class built on
  // KestroDummyIndentWriter.
  install<FormatterToXMLUnicodeUTF8_1_0>(on, F::WRITER_UTF8, v10, false);
  install<FormatterToXMLUnicodeUTF8_1_0_Indent>(on, F::WRITER_UTF8, v10, true);
  install<FormatterToXMLUnicodeUTF8_1_1>(on, F::WRITER_UTF8, v11, false);
  install<FormatterToXMLUnicodeUTF8_1_1_Indent>(on, F::WRITER_UTF8, v11, true);
  install<FormatterToXMLUnicodeUTF16_1_0>(on, F::WRITER_UTF16, v10, false);
  install<FormatterToXMLUnicodeUTF16_1_0_Indent>(on, F::WRITER_UTF16, v10, true);
  install<FormatterToXMLUnicodeUTF16_1_1>(on, F::WRITER_UTF16, v11, false);
  install<FormatterToXMLUnicodeUTF16_1_1_Indent>(on, F::WRITER_UTF16, v11, true);
  install<FormatterToXMLUnicodeOther_1_0>(on, F::WRITER_OTHER, v10, false);
  install<FormatterToXMLUnicodeOther_1_0_Indent>(on, F::WRITER_OTHER, v10, true);
  install<FormatterToXMLUnicodeOther_1_1>(on, F::WRITER_OTHER, v11, false);
  install<FormatterToXMLUnicodeOther_1_1_Indent>(on, F::WRITER_OTHER, v11, true);
}

} // namespace kestro
