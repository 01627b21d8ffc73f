// Result events as data, for the serializer tests that compare exact output.
#pragma once

#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kestro::testing {

/// A SAX1 attribute list over name/value pairs; an index past the end answers null.
class EventAttributes : public tovra::AttributeList {
public:
  using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
  explicit EventAttributes(Pairs pairs = {}) : m_pairs(std::move(pairs)) {}

  tovra::XMLSize_t getLength() const override { return m_pairs.size(); }
  const char16_t *getName(tovra::XMLSize_t i) const override {
    return i < m_pairs.size() ? m_pairs[i].first.c_str() : nullptr;
  }
  const char16_t *getType(tovra::XMLSize_t i) const override {
    return i < m_pairs.size() ? u"CDATA" : nullptr;
  }
  const char16_t *getValue(tovra::XMLSize_t i) const override {
    return i < m_pairs.size() ? m_pairs[i].second.c_str() : nullptr;
  }
  const char16_t *getType(const char16_t *) const override { return nullptr; }
  const char16_t *getValue(const char16_t *) const override { return nullptr; }
  const char16_t *getValue(const char *) const override { return nullptr; }

private:
  Pairs m_pairs;
};

/// Collects the encoded bytes; the newline string is "\n" unless a test asks for another.
/// With failWrites set, every write throws, as a device that takes fewer bytes than
/// offered makes the stream do.
class EventRecordingStream : public KestroOutputStream {
public:
  explicit EventRecordingStream(const KestroDOMChar *newline = u"\n")
      : KestroOutputStream(KestroMemMgrs::getDefault()), m_newline(newline) {}
  const KestroDOMChar *getNewlineString() const override { return m_newline; }
  std::string bytes;
  bool failWrites = false;

protected:
  void writeData(const char *data, size_type count) override {
    if (failWrites) {
      throw KestroOutputStreamException(KestroDOMString(u"short write"),
                                        KestroMemMgrs::getDefault());
    }
    bytes.append(data, count);
  }
  void doFlush() override {}

private:
  const KestroDOMChar *m_newline;
};

enum class K { Start, End, Text, Raw, CData, Comment, PI, Marker, Ref, WS };

/// One result event: `a` is the name or the text, `b` the PI data.
struct Ev {
  K kind;
  std::u16string a;
  std::u16string b;
  EventAttributes::Pairs attrs;
};

inline Ev S(std::u16string name, EventAttributes::Pairs attrs = {}) {
  return {K::Start, std::move(name), u"", std::move(attrs)};
}
inline Ev E(std::u16string name) { return {K::End, std::move(name), u"", {}}; }
inline Ev T(std::u16string text) { return {K::Text, std::move(text), u"", {}}; }
inline Ev Raw(std::u16string text) { return {K::Raw, std::move(text), u"", {}}; }
inline Ev CD(std::u16string text) { return {K::CData, std::move(text), u"", {}}; }
inline Ev C(std::u16string text) { return {K::Comment, std::move(text), u"", {}}; }
inline Ev PI(std::u16string target, std::u16string data) {
  return {K::PI, std::move(target), std::move(data), {}};
}
/// The processing instruction that switches output escaping off or on.
inline Ev Marker() { return {K::Marker, u"", u"", {}}; }
inline Ev Ref(std::u16string name) { return {K::Ref, std::move(name), u"", {}}; }
inline Ev WS(std::u16string text) { return {K::WS, std::move(text), u"", {}}; }

/// startDocument, the events in order, endDocument.
inline void play(FormatterListener &listener, const std::vector<Ev> &events) {
  listener.startDocument();
  for (const Ev &ev : events) {
    switch (ev.kind) {
    case K::Start: {
      EventAttributes attrs(ev.attrs);
      listener.startElement(ev.a.c_str(), attrs);
      break;
    }
    case K::End:
      listener.endElement(ev.a.c_str());
      break;
    case K::Text:
      listener.characters(ev.a.c_str(), ev.a.size());
      break;
    case K::Raw:
      listener.charactersRaw(ev.a.c_str(), ev.a.size());
      break;
    case K::CData:
      listener.cdata(ev.a.c_str(), ev.a.size());
      break;
    case K::Comment:
      listener.comment(ev.a.c_str());
      break;
    case K::PI:
      listener.processingInstruction(ev.a.c_str(), ev.b.c_str());
      break;
    case K::Marker:
      listener.processingInstruction(FormatterListener::s_piTarget, FormatterListener::s_piData);
      break;
    case K::Ref:
      listener.entityReference(ev.a.c_str());
      break;
    case K::WS:
      listener.ignorableWhitespace(ev.a.c_str(), ev.a.size());
      break;
    }
  }
  listener.endDocument();
}

} // namespace kestro::testing
