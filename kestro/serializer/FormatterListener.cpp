#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

const KestroDOMChar FormatterListener::s_piTarget[] = u"Kestro";
const FormatterListener::size_type FormatterListener::s_piTargetLength =
    sizeof(s_piTarget) / sizeof(s_piTarget[0]) - 1;

const KestroDOMChar FormatterListener::s_piData[] = u"raw";
const FormatterListener::size_type FormatterListener::s_piDataLength =
    sizeof(s_piData) / sizeof(s_piData[0]) - 1;

// Never allocates, so the manager that refuses allocation is the right one for a string
// that outlives every other manager.
const KestroDOMString FormatterListener::s_emptyString(KestroMemMgrs::getDummyMemMgr());

FormatterListener::FormatterListener(eFormat format) : m_outputFormat(format) {}

FormatterListener::~FormatterListener() = default;

Writer *FormatterListener::getWriter() const { return nullptr; }

const KestroDOMString &FormatterListener::getDoctypeSystem() const { return s_emptyString; }

const KestroDOMString &FormatterListener::getDoctypePublic() const { return s_emptyString; }

const KestroDOMString &FormatterListener::getEncoding() const { return s_emptyString; }

const KestroDOMString &FormatterListener::getMediaType() const { return s_emptyString; }

int FormatterListener::getIndent() const { return 0; }

} // namespace kestro
