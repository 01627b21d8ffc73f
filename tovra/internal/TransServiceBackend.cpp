#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TransService.hpp"

namespace tovra::detail {

XMLTransService *createTransService(MemoryManager *manager) {
  return new (manager) XMLTransService();
}

void destroyTransService(XMLTransService *service) { delete service; }

} // namespace tovra::detail
