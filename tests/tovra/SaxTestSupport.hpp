// Shared by the parser-layer tests: a handler that writes every event as one line of
// text, so a test compares a whole event sequence with one string.
#pragma once

#include "tests/support/TestStrings.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/Locator.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tovra/sax2/DefaultHandler.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

namespace saxtest {

// Turns parser callbacks into text that a test can compare with one string. EventLog formats each
// event through the utf8 helpers and passes it to line(), which appends it to log and closes any
// open text run. Reports from the error handler go to separate vectors and leave the log
// untouched. memSource supplies the input: it copies the bytes, so the caller's string need not
// outlive the call.
inline std::string utf8(const tovra::XMLCh *s, std::size_t n) {
  return kestro::testing::narrow(s, n);
}

// Null prints as (null), which keeps an absent value apart from an empty one: a missing public id
// shows as (null), while the default namespace's prefix shows as nothing in "prefix =urn:d".
inline std::string utf8(const tovra::XMLCh *s) {
  return s == nullptr ? "(null)" : kestro::testing::narrowUnits(s);
}

inline std::u16string u16(const std::string &s) { return kestro::testing::widen(s); }

/// Writes each event as a line. Adjacent character events are merged into one
/// line, because where a parser splits a text run is not part of its contract.
class EventLog : public tovra::DefaultHandler {
public:
  std::string log;
  // Adds " @line:column" to the end of each line. It has an effect only once the parser has
  // supplied a locator.
  bool withLocation = false;
  // Borrowed from the parser and not owned. It is null until setDocumentLocator is called, so code
  // that reads it in a callback relies on that call having come first.
  const tovra::Locator *locator = nullptr;
  std::vector<std::string> warnings, errors, fatals;

  void setDocumentLocator(const tovra::Locator *const l) override { locator = l; }
  void startDocument() override { line("startDocument"); }
  void endDocument() override { line("endDocument"); }
  void startPrefixMapping(const tovra::XMLCh *const p, const tovra::XMLCh *const u) override {
    line("prefix " + utf8(p) + "=" + utf8(u));
  }
  void endPrefixMapping(const tovra::XMLCh *const p) override { line("endPrefix " + utf8(p)); }
  // For a p:x="1" on element b with p bound to urn:p, the line is: start b {}b
  // @p:x{urn:p}x:CDATA="1". Attributes are written in index order, so the log also fixes the order
  // in which the parser lists them.
  void startElement(const tovra::XMLCh *const uri, const tovra::XMLCh *const local,
                    const tovra::XMLCh *const qname, const tovra::Attributes &a) override {
    std::string s = "start " + utf8(qname) + " {" + utf8(uri) + "}" + utf8(local);
    for (std::size_t i = 0; i < a.getLength(); ++i) {
      s += " @" + utf8(a.getQName(i)) + "{" + utf8(a.getURI(i)) + "}" + utf8(a.getLocalName(i)) +
           ":" + utf8(a.getType(i)) + "=\"" + utf8(a.getValue(i)) + "\"";
    }
    line(s);
  }
  void endElement(const tovra::XMLCh *const, const tovra::XMLCh *const,
                  const tovra::XMLCh *const qname) override {
    line("end " + utf8(qname));
  }
  void characters(const tovra::XMLCh *const c, const tovra::XMLSize_t n) override {
    const std::string t = utf8(c, n);
    if (pendingChars) {
      // Merge with the previous line, which is the open "chars" line.
      log.erase(log.size() - 2);
      // Puts back the quote and newline erased above. Without a location suffix, chars "v"
      // followed by F becomes chars "vF" on one line.
      log += t + "\"\n";
      return;
    }
    line("chars \"" + t + "\"");
    // Must come after line(), which clears the flag; set earlier, it would be lost and the next
    // piece would start a new line.
    pendingChars = true;
  }
  // Not merged: each call writes a line of its own and, through line(), ends an open text run.
  void ignorableWhitespace(const tovra::XMLCh *const c, const tovra::XMLSize_t n) override {
    line("ignorable \"" + utf8(c, n) + "\"");
  }
  void processingInstruction(const tovra::XMLCh *const t, const tovra::XMLCh *const d) override {
    line("pi " + utf8(t) + " \"" + utf8(d) + "\"");
  }
  void skippedEntity(const tovra::XMLCh *const n) override { line("skipped " + utf8(n)); }
  void comment(const tovra::XMLCh *const c, const tovra::XMLSize_t n) override {
    line("comment \"" + utf8(c, n) + "\"");
  }
  void startCDATA() override { line("startCDATA"); }
  void endCDATA() override { line("endCDATA"); }
  void startDTD(const tovra::XMLCh *const n, const tovra::XMLCh *const p,
                const tovra::XMLCh *const s) override {
    line("startDTD " + utf8(n) + " " + utf8(p) + " " + utf8(s));
  }
  void endDTD() override { line("endDTD"); }
  void startEntity(const tovra::XMLCh *const n) override { line("startEntity " + utf8(n)); }
  void endEntity(const tovra::XMLCh *const n) override { line("endEntity " + utf8(n)); }
  void notationDecl(const tovra::XMLCh *const n, const tovra::XMLCh *const p,
                    const tovra::XMLCh *const s) override {
    line("notation " + utf8(n) + " " + utf8(p) + " " + utf8(s));
  }
  void unparsedEntityDecl(const tovra::XMLCh *const n, const tovra::XMLCh *const p,
                          const tovra::XMLCh *const s, const tovra::XMLCh *const t) override {
    line("unparsed " + utf8(n) + " " + utf8(p) + " " + utf8(s) + " " + utf8(t));
  }
  void elementDecl(const tovra::XMLCh *const n, const tovra::XMLCh *const m) override {
    line("elementDecl " + utf8(n) + " " + utf8(m));
  }
  // The order is element, attribute, type, default mode, default value. A plain default has no
  // mode, as in "attributeDecl e n NMTOKEN (null) tok".
  void attributeDecl(const tovra::XMLCh *const e, const tovra::XMLCh *const a,
                     const tovra::XMLCh *const t, const tovra::XMLCh *const m,
                     const tovra::XMLCh *const v) override {
    line("attributeDecl " + utf8(e) + " " + utf8(a) + " " + utf8(t) + " " + utf8(m) + " " +
         utf8(v));
  }
  void internalEntityDecl(const tovra::XMLCh *const n, const tovra::XMLCh *const v) override {
    line("internalEntity " + utf8(n) + " \"" + utf8(v) + "\"");
  }
  void externalEntityDecl(const tovra::XMLCh *const n, const tovra::XMLCh *const p,
                          const tovra::XMLCh *const s) override {
    line("externalEntity " + utf8(n) + " " + utf8(p) + " " + utf8(s));
  }

  // Gives "systemId:line:column: message". The validation tests match the start of this text, so a
  // change in its layout breaks them.
  static std::string where(const tovra::SAXParseException &e) {
    return utf8(e.getSystemId()) + ":" + std::to_string(e.getLineNumber()) + ":" +
           std::to_string(e.getColumnNumber()) + ": " + utf8(e.getMessage());
  }
  void warning(const tovra::SAXParseException &e) override { warnings.push_back(where(e)); }
  // Only collects. As it returns normally, the parser carries on and one document can gather
  // several errors.
  void error(const tovra::SAXParseException &e) override { errors.push_back(where(e)); }
  void fatalError(const tovra::SAXParseException &e) override { fatals.push_back(where(e)); }

private:
  // True only while the last line of log is a "chars" line that may still grow.
  bool pendingChars = false;
  // Text events that extend an open run bypass this method; other log entries pass through it,
  // which is what ends the run.
  void line(const std::string &s) {
    pendingChars = false;
    log += s;
    if (withLocation && locator != nullptr) {
      log += " @" + std::to_string(locator->getLineNumber()) + ":" +
             std::to_string(locator->getColumnNumber());
    }
    log += "\n";
  }
};

/// A memory source that owns a copy of the bytes.
inline tovra::MemBufInputSource memSource(const std::string &bytes, const char *id = "mem.xml") {
  tovra::MemoryManager *mm = tovra::XMLPlatformUtils::fgMemoryManager;
  // One byte more than the text, so an empty document does not ask for zero bytes.
  auto *copy = static_cast<tovra::XMLByte *>(mm->allocate(bytes.size() + 1));
  std::copy(bytes.begin(), bytes.end(), copy);
  // The flag true gives the buffer to the source, which frees it through mm. Allocation and
  // release must therefore use the same manager.
  return tovra::MemBufInputSource(copy, bytes.size(), id, true, mm);
}

} // namespace saxtest
