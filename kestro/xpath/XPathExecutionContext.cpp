#include "kestro/xpath/XPathExecutionContext.hpp"

#include "kestro/foundation/KestroXPathException.hpp"

#include <string>

namespace kestro {

XPathExecutionContext::~XPathExecutionContext() = default;

void XPathExecutionContext::stringTooLong(size_type length) {
  KestroDOMString message(u"A string of ", getMemoryManager());
  message.append(std::to_string(length).c_str());
  message.append(u" characters was built, past the limit of ");
  message.append(std::to_string(m_maxStringLength).c_str());
  message.append(u".");
  problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message, nullptr,
          static_cast<const KestroNode *>(nullptr));
  // A problem of classification error does not return; should a listener return
  // anyway, the string still must not be made.
  throw KestroXPathException(message, getMemoryManager());
}

} // namespace kestro
