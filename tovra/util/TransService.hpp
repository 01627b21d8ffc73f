// Transcoding service: makes transcoders between UTF-16 and named encodings.
// (Placeholder interface; the transcoding back end fills it in.)
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

class XMLTransService : public XMemory {
public:
  virtual ~XMLTransService() = default;
};

} // namespace tovra
