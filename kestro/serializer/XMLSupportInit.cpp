/*
 * Counts live instances so that the first one sets up the serializer tables and the last one takes
 * them down. The platform support member is built before the constructor body and destroyed after
 * the destructor body, so it is present during both steps.
 */
#include "kestro/serializer/XMLSupportInit.hpp"

#include "kestro/serializer/FormatterToXMLUnicode.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/KestroXMLSerializerBase.hpp"

namespace kestro {

unsigned long XMLSupportInit::s_initCounter = 0;

XMLSupportInit::XMLSupportInit(MemoryManager &manager) : m_platformSupportInit(manager) {
  if (s_initCounter == 0) {
    initialize(manager);
  }
  // Counting after the set-up means that an exception from initialize leaves the count at zero.
  ++s_initCounter;
}

XMLSupportInit::~XMLSupportInit() {
  if (--s_initCounter == 0) {
    terminate();
  }
}

void XMLSupportInit::initialize(MemoryManager &manager) {
  KestroTranscodingServices::initialize(manager);
  KestroXMLSerializerBase::initialize(manager);
  registerXMLSerializers(true);
}

void XMLSupportInit::terminate() {
  // The serializers are unregistered before the tables and transcoding services set up ahead of
  // them go away.
  registerXMLSerializers(false);
  KestroXMLSerializerBase::terminate();
  KestroTranscodingServices::terminate();
}

} // namespace kestro
