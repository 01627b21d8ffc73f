// An attribute list with no attributes, for tests that feed content-handler events by hand.
#pragma once

#include "tovra/sax2/Attributes.hpp"

namespace kestro::testing {

// Answers each query as an attribute list of length zero: index and name lookups yield null, and
// both getIndex() forms yield -1. A handler that loops up to getLength() therefore does no work,
// and one that searches by name finds nothing. There is no state, so one object can be passed to
// any number of hand-made start-element events.
class EmptyAttributes : public tovra::Attributes {
public:
  tovra::XMLSize_t getLength() const override { return 0; }
  const tovra::XMLCh *getURI(const tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getLocalName(const tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getQName(const tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(const tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLSize_t) const override { return nullptr; }
  // -1 means not found; 0 would claim a match at the first position.
  int getIndex(const tovra::XMLCh *const, const tovra::XMLCh *const) const override { return -1; }
  int getIndex(const tovra::XMLCh *const) const override { return -1; }
  const tovra::XMLCh *getType(const tovra::XMLCh *const, const tovra::XMLCh *const) const override {
    return nullptr;
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *const) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *const, const tovra::XMLCh *const) const override {
    return nullptr;
  }
  const tovra::XMLCh *getValue(const tovra::XMLCh *const) const override { return nullptr; }
};

} // namespace kestro::testing
