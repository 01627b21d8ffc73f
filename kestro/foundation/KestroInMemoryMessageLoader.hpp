// The message loader over the catalogue library.
#pragma once

#include "kestro/foundation/KestroMessageLoader.hpp"

namespace kestro {

/// Reads message texts from the kestro-messages library. Codes past the catalogue's
/// count give "The message was not found in the message library."; the catalogue
/// itself answers "Message not defined" for the code just past its last text.
class KestroInMemoryMessageLoader : public KestroMessageLoader {
public:
  explicit KestroInMemoryMessageLoader(MemoryManager &manager);
  ~KestroInMemoryMessageLoader() override;

  /// The text used for codes the catalogue does not reach.
  const KestroDOMString &getFallbackText() const noexcept { return m_unknownMessage; }

protected:
  bool loadMsg(KestroMessages::Codes code, KestroDOMChar *buffer, size_type size) override;

private:
  KestroDOMString m_unknownMessage;
};

} // namespace kestro
