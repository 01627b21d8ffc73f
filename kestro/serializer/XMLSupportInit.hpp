// Process-wide start and stop of the serializer tables.
#pragma once

#include "kestro/foundation/PlatformSupportInit.hpp"

namespace kestro {

/// Brings up the platform support (messages), the transcoding services and the XML
/// serializers' tables, and installs the XML serializers in KestroXMLSerializerFactory;
/// the last instance to go removes them in reverse. Like every initialiser it must not
/// run while a transform runs.
class XMLSupportInit {
public:
  explicit XMLSupportInit(MemoryManager &manager);
  ~XMLSupportInit();

  XMLSupportInit(const XMLSupportInit &) = delete;
  XMLSupportInit &operator=(const XMLSupportInit &) = delete;

  static unsigned long getInitCount() noexcept { return s_initCounter; }

private:
  static void initialize(MemoryManager &manager);
  static void terminate();

  PlatformSupportInit m_platformSupportInit;
  static unsigned long s_initCounter;
};

} // namespace kestro
