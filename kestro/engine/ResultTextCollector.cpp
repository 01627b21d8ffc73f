#include "kestro/engine/ResultTextCollector.hpp"
