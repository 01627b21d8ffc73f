// Access to the message catalogue library.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace kestro {

/// The table of diagnostic texts held by the kestro-messages library. The processor
/// reads it only through KestroMessageLoader, which fills in the placeholders {0} to
/// {3}. The class has no state: both functions are pure and safe from any thread.
class KestroMsgContainer {
public:
  /// The terminated UTF-16 text of a message code; "Message not defined" for every
  /// code the table does not hold. The text lives as long as the library is loaded.
  static const tovra::XMLCh *getMessage(unsigned long code);

  /// The number of codes the table holds (200); codes are 0 to getMessageCount() - 1.
  static unsigned long getMessageCount();

  KestroMsgContainer() = default;
  KestroMsgContainer(const KestroMsgContainer &) = default;
  /// There is nothing to copy; the object itself is returned.
  KestroMsgContainer &operator=(const KestroMsgContainer &);
};

} // namespace kestro
