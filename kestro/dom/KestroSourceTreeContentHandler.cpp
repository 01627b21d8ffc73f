/*
 * Turns SAX events into a linked source tree, at first on the calling thread and, once a
 * parser-driven parse has passed a number of start tags, through a second thread. An event then
 * goes either straight to its build method or as a record into a queue, from which the builder
 * thread replays it into the same build method. While that thread runs, the current element, last
 * child, element stack and pending text are its own, and the calling thread keeps a depth count
 * instead. startDocument resets the state and must come first; endDocument waits for the builder
 * and rethrows its failure.
 */
#include "kestro/dom/KestroSourceTreeContentHandler.hpp"

#include "kestro/dom/KestroSourceTreeBlockPrefaulter.hpp"
#include "kestro/dom/KestroSourceTreeComment.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeEventQueue.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeText.hpp"

#include "tovra/sax2/Attributes.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace kestro {

namespace {

constexpr std::size_t s_stackReserve = 50;
// The text buffer starts at this many units and doubles from there: 101, 202, 404 and so on.
constexpr KestroDOMString::size_type s_textReserve = 101;

// A length equal to npos is refused too. What passes is below npos, so the cast keeps its value.
KestroDOMString::size_type checkedLength(tovra::XMLSize_t length) {
  if (length >= KestroDOMString::npos) {
    throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
  }
  return static_cast<KestroDOMString::size_type>(length);
}

} // namespace

// --- the builder thread ---------------------------------------------------------------------
//
// Events are recorded as 8-byte aligned records: a header (kind, a count), then the
// record's own fields. Text is copied with its terminator; names are copied once per
// pipeline and recorded by address, so the builder sees each name at one address (which
// its name caches key on) and the parser's buffers may change as soon as a call returns.

namespace {

enum EventKind : std::uint32_t {
  s_startElementEvent,
  s_endElementEvent,
  s_charactersEvent,
  s_ignorableWhitespaceEvent,
  s_processingInstructionEvent,
  s_commentEvent,
  s_unparsedEntityEvent,
};

// Eight bytes, so the fields behind it stay aligned. The count is the number of attributes for a
// start tag and 0 for the other kinds. No record size is stored: replay finds the next record by
// reading through this one's fields and rounding up.
struct EventHeader {
  std::uint32_t kind;
  std::uint32_t count;
};

// The fixed part of an attribute. The name pointers lead to the pipeline's copies; the value's
// units follow the whole array of these, in the same order, so valueLength is what lets the reader
// step from one value to the next.
struct RecordedAttribute {
  const tovra::XMLCh *uri;
  const tovra::XMLCh *localName;
  const tovra::XMLCh *qname;
  const tovra::XMLCh *type;
  std::uint64_t valueLength;
};

/// The length recorded for a string that was null.
constexpr std::uint64_t s_nullString = ~std::uint64_t(0);

// Rounds up to a multiple of 8: 8 stays 8, and 26 becomes 32.
constexpr std::size_t roundUp(std::size_t bytes) { return (bytes + 7) & ~std::size_t(7); }

// Needs a terminated string; the terminator is not counted.
std::size_t unitsLength(const tovra::XMLCh *units) {
  std::size_t n = 0;
  while (units[n] != 0) {
    ++n;
  }
  return n;
}

/// Bytes a recorded string takes, terminator included (null strings take none).
std::size_t stringBytes(std::uint64_t length) {
  // An empty string still takes its terminator, two bytes, while a null one takes nothing.
  return length == s_nullString ? 0 : (static_cast<std::size_t>(length) + 1) * sizeof(tovra::XMLCh);
}

// Keeps null and empty apart in a record: null gives the marker, an empty string gives 0.
std::uint64_t lengthOrNull(const tovra::XMLCh *units) {
  return units == nullptr ? s_nullString : unitsLength(units);
}

/// The start-tag attributes as recorded, for the builder: the Attributes of a start tag
/// read back from its record.
class RecordedAttributes : public tovra::Attributes {
public:
  // The names point at the pipeline's copies, but the value points into the event block, so an
  // entry holds good just until that block is released.
  struct Entry {
    const tovra::XMLCh *uri;
    const tovra::XMLCh *localName;
    const tovra::XMLCh *qname;
    const tovra::XMLCh *type;
    const tovra::XMLCh *value;
  };
  // Refilled by replay for each start tag; resizing the same vector reuses its storage from tag to
  // tag.
  std::vector<Entry> entries;

  tovra::XMLSize_t getLength() const override { return entries.size(); }
  const tovra::XMLCh *getURI(const tovra::XMLSize_t i) const override {
    return i < entries.size() ? entries[i].uri : nullptr;
  }
  const tovra::XMLCh *getLocalName(const tovra::XMLSize_t i) const override {
    return i < entries.size() ? entries[i].localName : nullptr;
  }
  const tovra::XMLCh *getQName(const tovra::XMLSize_t i) const override {
    return i < entries.size() ? entries[i].qname : nullptr;
  }
  const tovra::XMLCh *getType(const tovra::XMLSize_t i) const override {
    return i < entries.size() ? entries[i].type : nullptr;
  }
  const tovra::XMLCh *getValue(const tovra::XMLSize_t i) const override {
    return i < entries.size() ? entries[i].value : nullptr;
  }
  int getIndex(const tovra::XMLCh *const uri, const tovra::XMLCh *const localPart) const override {
    // A linear search, where the first match wins. A null URI finds an attribute whose URI is
    // empty, because same() treats the two alike.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (same(entries[i].uri, uri) && same(entries[i].localName, localPart)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int getIndex(const tovra::XMLCh *const qName) const override {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // A null name matches nothing here, unlike a null part in the lookup by URI and local name.
      if (qName != nullptr && same(entries[i].qname, qName)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *const uri,
                              const tovra::XMLCh *const localPart) const override {
    const int i = getIndex(uri, localPart);
    return i < 0 ? nullptr : entries[i].type;
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *const qName) const override {
    const int i = getIndex(qName);
    return i < 0 ? nullptr : entries[i].type;
  }
  const tovra::XMLCh *getValue(const tovra::XMLCh *const uri,
                               const tovra::XMLCh *const localPart) const override {
    const int i = getIndex(uri, localPart);
    return i < 0 ? nullptr : entries[i].value;
  }
  const tovra::XMLCh *getValue(const tovra::XMLCh *const qName) const override {
    const int i = getIndex(qName);
    return i < 0 ? nullptr : entries[i].value;
  }

private:
  // Null and empty are one string here, as for the parser's own attributes.
  static bool same(const tovra::XMLCh *a, const tovra::XMLCh *b) {
    // With a null on either side, the strings are equal just when both are null or empty: null
    // equals "", but not "a".
    if (a == nullptr || b == nullptr) {
      return (a == nullptr || a[0] == 0) && (b == nullptr || b[0] == 0);
    }
    return std::u16string_view(a) == std::u16string_view(b);
  }
};

// Blocks of 64 KiB, a few hundred events each: the handover costs little per event and
// the blocks in flight stay within the cache.
constexpr std::size_t s_blockSize = 64 * 1024;
// At 64 KiB a block, 16 blocks come to 1 MiB of recorded events.
constexpr std::size_t s_blocksInFlight = 16;
// Ten bits give 1024 slots; name() takes the same number of bits from its hash, so the index
// cannot leave the table.
constexpr unsigned s_nameSlotBits = 10;
constexpr std::size_t s_nameSlotCount = std::size_t(1) << s_nameSlotBits;
// Blocks of tree memory kept ready ahead of the builder: a few megabytes, a little more
// than the builder uses while a block is being made ready.
constexpr std::size_t s_prefaultedBlocks = 4;

// Like the two functions below, writes at p and moves p past what it wrote, so successive calls
// lay out a record. There is no bounds check: the caller must have reserved the full size first.
void putHeader(unsigned char *&p, std::uint32_t kind, std::uint32_t count) {
  const EventHeader header{kind, count};
  std::memcpy(p, &header, sizeof header);
  p += sizeof header;
}

void putWord(unsigned char *&p, std::uint64_t word) {
  std::memcpy(p, &word, sizeof word);
  p += sizeof word;
}

// The terminator is written separately because the source need not have one: character data comes
// as a pointer and a length. A null string leaves no trace but its recorded length, which must
// match what stringBytes counted.
void putString(unsigned char *&p, const tovra::XMLCh *units, std::uint64_t length) {
  if (length == s_nullString) {
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(tovra::XMLCh);
  if (bytes != 0) {
    std::memcpy(p, units, bytes);
  }
  p += bytes;
  const tovra::XMLCh terminator = 0;
  std::memcpy(p, &terminator, sizeof terminator);
  p += sizeof terminator;
}

// Compares the exact dynamic type, so a class derived from the built-in manager is not accepted;
// it could override how memory is allocated.
bool isBuiltInManager(const MemoryManager &manager) {
  return typeid(manager) == typeid(tovra::MemoryManagerImpl);
}

} // namespace

// Carries events from the parsing thread to a builder thread. The parsing thread fills m_block and
// submits it when the next record does not fit; run() takes the blocks and replays them on the
// handler. The object also owns the name copies that records point at, so the builder must be
// joined before it goes.
class KestroSourceTreeContentHandler::Pipeline {
public:
  explicit Pipeline(KestroSourceTreeContentHandler &handler)
      : m_handler(handler), m_queue(s_blockSize, s_blocksInFlight),
        m_document(*handler.m_document),
        m_prefaulter(m_document.getMemoryManager(), ArenaMemoryManager::s_largestBlockSize,
                     s_prefaultedBlocks) {}

  // Joins the builder before the members it uses are destroyed. Destroying a std::thread that is
  // still joinable would end the program.
  ~Pipeline() { abandon(); }

  Pipeline(const Pipeline &) = delete;
  Pipeline &operator=(const Pipeline &) = delete;

  /// Starts the builder thread; throws std::system_error when no thread can be had.
  void start() {
    // Taken before the thread starts, since reserve() expects a block to be in place from the
    // first record on.
    m_block = m_queue.take(s_blockSize);
    try {
      m_prefaulter.start();
      // Reached when the prefaulter's thread has started, and done before the builder thread
      // exists, so the document's block source is not changed while the builder allocates from it.
      m_document.setTreeBlockSource(&m_prefaulter);
    } catch (const std::system_error &) {
      // Without a third thread the builder meets its fresh pages itself, as it would
      // have anyway.
    }
    m_thread = std::thread([this] { run(); });
  }

  /// Room for a record of `bytes` (a multiple of 8) in the block being filled.
  unsigned char *reserve(std::size_t bytes) {
    // A record is not split between blocks. With 65496 of 65536 bytes used, 40 are left, so a
    // record of 48 sends the block off. The subtraction cannot wrap, because used stays within
    // capacity.
    if (m_block->capacity - m_block->used < bytes) {
      KestroSourceTreeEventQueue::Block *const full = m_block;
      // Cleared before the handover, so that if submit or take throws, finish() does not submit
      // the same block a second time.
      m_block = nullptr;
      m_queue.submit(full);
      // The record's size is passed along because a single record may be larger than the usual 64
      // KiB, and nothing below checks for room again.
      m_block = m_queue.take(bytes);
    }
    unsigned char *const at = m_block->data + m_block->used;
    m_block->used += bytes;
    return at;
  }

  // The length goes in front of the text so the reader can find the end without scanning. For 5
  // units the record is 8 + 8 + 12 = 28 bytes, reserved as 32.
  void recordText(std::uint32_t kind, const tovra::XMLCh *chars, std::size_t length) {
    unsigned char *p =
        reserve(roundUp(sizeof(EventHeader) + sizeof(std::uint64_t) + stringBytes(length)));
    putHeader(p, kind, 0);
    putWord(p, length);
    putString(p, chars, length);
  }

  /// Per start tag, filled before the record is reserved (by the parsing thread).
  alignas(64) std::vector<RecordedAttribute> attributeScratch;

  /// Hands over the last block and waits until every event is built; throws what the
  /// builder failed with.
  void finish() {
    // The last mark is what makes run() return after this block, so it must be set before the
    // block is submitted; without it the join below would wait on a builder that expects more.
    if (m_block != nullptr) {
      KestroSourceTreeEventQueue::Block *const last = m_block;
      m_block = nullptr;
      last->last = true;
      m_queue.submit(last);
    }
    if (m_thread.joinable()) {
      m_thread.join();
    }
    stopPrefaulting();
    // Read after the join, when the builder can no longer report anything. The prefaulter has been
    // stopped by then, so a rethrow leaves no thread behind.
    if (const std::exception_ptr failure = m_queue.failure()) {
      std::rethrow_exception(failure);
    }
  }

  // The queue is cancelled before the join, as the builder may be waiting for a block that will
  // not come. The destructor calls this after finish() as well; the thread is then no longer
  // joinable and the join is passed over.
  void abandon() noexcept {
    m_queue.cancel();
    if (m_thread.joinable()) {
      m_thread.join();
    }
    stopPrefaulting();
  }

  /// The pipeline's own copy of a name, made on first sight.
  const tovra::XMLCh *name(const tovra::XMLCh *units) {
    if (units == nullptr) {
      return nullptr;
    }
    // The address mixed, so that names stored a multiple of the table's span apart (as
    // a parser's name copies can be) do not keep taking each other's slot.
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(units)) * 0x9E3779B97F4A7C15ull;
    // The top 10 bits of the product choose among the 1024 slots; a later name that lands on the
    // same slot simply replaces it.
    NameSlot &slot = m_nameSlots[static_cast<std::size_t>(mixed >> (64 - s_nameSlotBits))];
    if (slot.source == units) {
      // The address alone proves nothing (a parser may reuse a buffer): the text decides.
      std::size_t i = 0;
      // Stops at the first difference, so a shorter name is not read past its end: with "item"
      // stored and "it" in the buffer, the terminator at index 2 differs from 'e'.
      while (i < slot.length && units[i] == slot.copy[i]) {
        ++i;
      }
      // The terminator test turns away a longer name: "items" matches the four units of "item",
      // but its fifth unit is not 0.
      if (i == slot.length && units[i] == 0) {
        return slot.copy;
      }
    }
    const std::u16string_view text(units, unitsLength(units));
    const tovra::XMLCh *copy = nullptr;
    const auto found = m_nameIndex.find(text);
    if (found != m_nameIndex.end()) {
      copy = found->second;
    } else {
      // Adding at the end of a deque leaves its existing elements in place. The pointers already
      // handed out stay valid, even for short strings kept inside the string object, which a
      // growing vector would move.
      const std::u16string &stored = m_nameStore.emplace_back(text);
      copy = stored.c_str();
      // The key views the stored copy, not the caller's buffer, which may change after the call.
      m_nameIndex.emplace(std::u16string_view(copy, stored.size()), copy);
    }
    slot.source = units;
    slot.copy = copy;
    slot.length = text.size();
    return copy;
  }

private:
  /// Once the builder thread is gone, the document takes its blocks as usual again.
  void stopPrefaulting() noexcept {
    // Detached before the prefaulter is stopped, and while it still exists, so the document is not
    // left with a pointer to an object that is about to go.
    m_document.setTreeBlockSource(nullptr);
    m_prefaulter.stop();
  }

  void run() noexcept {
    try {
      for (;;) {
        KestroSourceTreeEventQueue::Block *const block = m_queue.next();
        if (block == nullptr) {
          return;
        }
        // Copied out before the release, because the parsing thread may refill the block from then
        // on.
        const bool last = block->last;
        // The release must wait for the replay, which passes on pointers into the block's own
        // text.
        replay(*block);
        m_queue.release(block);
        if (last) {
          return;
        }
      }
    } catch (...) {
      // An exception leaving this noexcept function would end the program. It is kept in the queue
      // instead, for finish() to rethrow on the parsing thread.
      m_queue.fail(std::current_exception());
    }
  }

  // Looks at a record without moving the reader. The caller must first make sure that there is a
  // record at this address.
  static bool isCharacters(const unsigned char *record) {
    EventHeader header;
    std::memcpy(&header, record, sizeof header);
    return header.kind == s_charactersEvent;
  }

  static const tovra::XMLCh *readString(const unsigned char *&p, std::uint64_t length) {
    // The null marker has no bytes behind it, so p stays put. Otherwise the result points into the
    // block and lasts as long as the block is held.
    if (length == s_nullString) {
      return nullptr;
    }
    const auto *const units = reinterpret_cast<const tovra::XMLCh *>(p);
    p += stringBytes(length);
    return units;
  }

  void replay(const KestroSourceTreeEventQueue::Block &block) {
    const unsigned char *p = block.data;
    const unsigned char *const end = block.data + block.used;
    while (p < end) {
      // The start is kept because padding is worked out from the record's beginning.
      const unsigned char *const record = p;
      EventHeader header;
      std::memcpy(&header, p, sizeof header);
      p += sizeof header;
      switch (header.kind) {
      case s_startElementEvent: {
        const tovra::XMLCh *names[3];
        std::memcpy(names, p, sizeof names);
        p += sizeof names;
        auto &entries = m_attributes.entries;
        entries.resize(header.count);
        // The values begin behind the attribute array. On a 64-bit platform with two attributes
        // that is 8 + 24 + 2 * 40 = 112 bytes in; the values "a" and "bc" take 4 and 6 more, and
        // 122 is rounded to 128 for the next record.
        const unsigned char *values = p + header.count * sizeof(RecordedAttribute);
        for (std::uint32_t i = 0; i < header.count; ++i) {
          RecordedAttribute attribute;
          std::memcpy(&attribute, p + i * sizeof attribute, sizeof attribute);
          entries[i] = {attribute.uri, attribute.localName, attribute.qname, attribute.type,
                        readString(values, attribute.valueLength)};
        }
        p = record + roundUp(static_cast<std::size_t>(values - record));
        m_handler.buildStartElement(names[0], names[1], names[2], m_attributes);
        break;
      }
      case s_endElementEvent:
        // The record is just its 8-byte header, so no padding has to be skipped.
        m_handler.buildEndElement();
        break;
      case s_charactersEvent:
      case s_ignorableWhitespaceEvent:
      case s_commentEvent: {
        std::uint64_t length;
        std::memcpy(&length, p, sizeof length);
        p += sizeof length;
        const tovra::XMLCh *const units = readString(p, length);
        // Loses nothing: the length went through checkedLength before it was recorded.
        const auto count = static_cast<KestroDOMString::size_type>(length);
        // Moved to the next record before the text is handled, because the test below looks at
        // what follows.
        p = record + roundUp(static_cast<std::size_t>(p - record));
        if (header.kind == s_charactersEvent) {
          // A run that the next record ends is made a node from the block itself, without
          // passing through the text buffer. The next record must be in this block: what
          // follows a block's last record is not known yet.
          if (count != 0 && m_handler.m_accumulateText && m_handler.m_textLength == 0 && p < end &&
              !isCharacters(p)) {
            // No text is pending here, so the node lands in its proper place. Had "a" been waiting
            // in the buffer, a run "b" would have to join it there to give one node "ab".
            m_handler.appendTextNode(units, count, false);
          } else {
            m_handler.buildCharacters(units, count);
          }
        } else if (header.kind == s_ignorableWhitespaceEvent) {
          m_handler.buildIgnorableWhitespace(units, count);
        } else {
          m_handler.buildComment(units, count);
        }
        break;
      }
      case s_processingInstructionEvent: {
        std::uint64_t lengths[2];
        std::memcpy(lengths, p, sizeof lengths);
        p += sizeof lengths;
        const tovra::XMLCh *const target = readString(p, lengths[0]);
        const tovra::XMLCh *const data = readString(p, lengths[1]);
        m_handler.buildProcessingInstruction(target, data);
        // Rounded from the record's start, since two strings of odd size can end between 8-byte
        // boundaries.
        p = record + roundUp(static_cast<std::size_t>(p - record));
        break;
      }
      case s_unparsedEntityEvent: {
        std::uint64_t lengths[4];
        // The four lengths stand together ahead of the strings, so they are read in one go and
        // then guide the four reads below.
        std::memcpy(lengths, p, sizeof lengths);
        p += sizeof lengths;
        const tovra::XMLCh *strings[4];
        for (int i = 0; i < 4; ++i) {
          strings[i] = readString(p, lengths[i]);
        }
        m_handler.m_document->unparsedEntityDeclaration(strings[0], strings[1], strings[2],
                                                        strings[3]);
        p = record + roundUp(static_cast<std::size_t>(p - record));
        break;
      }
      default:
        return;
      }
    }
  }

  // The address last seen, the copy it led to, and that copy's length without the terminator. An
  // unused slot has a null source, which matches nothing because name() returns early on null.
  struct NameSlot {
    const tovra::XMLCh *source = nullptr;
    const tovra::XMLCh *copy = nullptr;
    std::size_t length = 0;
  };

  // The builder thread works on this handler's build state directly, so the handler must outlive
  // the thread.
  KestroSourceTreeContentHandler &m_handler;
  KestroSourceTreeEventQueue m_queue;
  /// The document being built, whose memory takes its blocks from the prefaulter.
  KestroSourceTreeDocument &m_document;
  // Declared after m_document, because its initialiser uses that member and members are
  // initialised in order of declaration.
  KestroSourceTreeBlockPrefaulter m_prefaulter;
  /// The block the parsing thread is filling.
  alignas(64) KestroSourceTreeEventQueue::Block *m_block = nullptr;
  std::thread m_thread;
  // Used by the parsing thread only; the copies are read by the builder thread, which sees
  // each one after the block that first refers to it.
  NameSlot m_nameSlots[s_nameSlotCount];
  std::deque<std::u16string> m_nameStore;
  // The keys are views into m_nameStore, so entries there must not be removed or changed while
  // this map is in use.
  std::unordered_map<std::u16string_view, const tovra::XMLCh *> m_nameIndex;
  // Used by the builder thread only.
  alignas(64) RecordedAttributes m_attributes;
};

// --- the handler ------------------------------------------------------------------------------

KestroSourceTreeContentHandler::KestroSourceTreeContentHandler(MemoryManager &manager,
                                                               KestroSourceTreeDocument *document,
                                                               bool accumulateText)
    : m_manager(manager), m_document(document), m_elementStack(manager),
      m_accumulateText(accumulateText) {}

// The builder is stopped first, since it may still be adding to m_text.
KestroSourceTreeContentHandler::~KestroSourceTreeContentHandler() {
  abandonPipeline();
  if (m_text != nullptr) {
    m_manager.deallocate(m_text);
  }
}

inline void KestroSourceTreeContentHandler::appendToTextBuffer(const XMLCh *chars,
                                                               KestroDOMString::size_type length) {
  if (length == 0) {
    return;
  }
  // Written as a subtraction so that it cannot overflow; the sum below is made in std::size_t for
  // the same reason.
  if (length > m_textCapacity - m_textLength) {
    const std::size_t needed = static_cast<std::size_t>(m_textLength) + length;
    if (needed >= KestroDOMString::npos) {
      throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
    }
    // With 90 units held and 300 to add, 390 are needed and the capacity goes 101, 202, 404.
    // Doubling keeps the number of copies low when text arrives in many small pieces.
    std::size_t capacity = m_textCapacity == 0 ? s_textReserve : m_textCapacity;
    while (capacity < needed) {
      capacity *= 2;
    }
    // Doubling can overshoot the string limit. The cap still has room, because needed was found to
    // be below npos.
    if (capacity >= KestroDOMString::npos) {
      capacity = KestroDOMString::npos - 1;
    }
    // The new buffer is obtained before the old one is freed, so a failed allocation leaves the
    // pending text as it was.
    auto *const grown = static_cast<XMLCh *>(m_manager.allocate(capacity * sizeof(XMLCh)));
    if (m_textLength != 0) {
      std::memcpy(grown, m_text, m_textLength * sizeof(XMLCh));
    }
    if (m_text != nullptr) {
      m_manager.deallocate(m_text);
    }
    m_text = grown;
    m_textCapacity = static_cast<KestroDOMString::size_type>(capacity);
  }
  std::memcpy(m_text + m_textLength, chars, length * sizeof(XMLCh));
  m_textLength += length;
}

bool KestroSourceTreeContentHandler::outsideDocumentElement() const {
  // While the builder thread runs, its state is its own: the events tell the depth.
  return m_pipeline ? m_depth == 0 : m_currentElement == nullptr;
}

void KestroSourceTreeContentHandler::startPipeline() {
  // Both threads allocate while the pipeline runs: only the built-in manager (the global
  // heap) is known to allow that.
  if (!isBuiltInManager(m_manager) || !isBuiltInManager(m_document->getMemoryManager()) ||
      !isBuiltInManager(*tovra::XMLPlatformUtils::fgMemoryManager)) {
    // With the threshold at its maximum, startElement goes on building directly and does not try
    // again at the next tag. startDocument leaves the value alone, so this also holds for later
    // documents.
    m_pipelineThreshold = std::numeric_limits<std::size_t>::max();
    return;
  }
  auto pipeline = std::make_unique<Pipeline>(*this);
  try {
    pipeline->start();
  } catch (const std::system_error &) {
    // No second thread to be had: the document is built here, as it has been so far.
    m_pipelineThreshold = std::numeric_limits<std::size_t>::max();
    return;
  }
  // Handed over once it runs. When start() throws, the local object is destroyed on the way out,
  // which also takes its block source away from the document.
  m_pipeline = std::move(pipeline);
  m_builtOnSecondThread = true;
}

void KestroSourceTreeContentHandler::abandonPipeline() noexcept {
  if (m_pipeline) {
    m_pipeline->abandon();
    m_pipeline.reset();
  }
}

void KestroSourceTreeContentHandler::startDocument() {
  // Comes before the resets, because a builder left over from an unfinished document would still
  // be using these fields.
  abandonPipeline();
  m_builtOnSecondThread = false;
  m_startTags = 0;
  m_depth = 0;
  m_currentElement = nullptr;
  m_elementStack.clear();
  m_elementStack.reserve(s_stackReserve);
  // The text is dropped but the buffer stays, to be reused by the next document.
  m_textLength = 0;
  m_lastChild = nullptr;
  m_lastChildKind = 0;
  m_inDTD = false;
  // A null below the document element stands for "no current element". For a in which b is open
  // the stack is null, a, b; when a ends, null is on top again.
  m_elementStack.push_back(nullptr);
}

void KestroSourceTreeContentHandler::endDocument() {
  m_depth = 0;
  if (m_pipeline) {
    // Whatever happens, the builder thread is gone when this returns.
    const std::unique_ptr<Pipeline> pipeline = std::move(m_pipeline);
    // Throws if the builder failed, and then the step below is skipped. After a normal return the
    // build state belongs to this thread again.
    pipeline->finish();
  }
  buildEndDocument();
}

void KestroSourceTreeContentHandler::buildEndDocument() {
  // After balanced events the null pushed by startDocument is what remains here.
  if (!m_elementStack.empty()) {
    m_elementStack.pop_back();
  }
}

// Sets the forward link; parent and previous sibling were given when the node was made. The kind
// is remembered so that the last child can be cast without asking the node, so a caller must pass
// the kind that fits the node's real class. Without a last child there must be a current element.
inline void KestroSourceTreeContentHandler::linkChild(KestroNode *child, int kind) {
  if (m_lastChild == nullptr) {
    m_currentElement->setFirstChild(child);
  } else {
    switch (m_lastChildKind) {
    case KestroNode::ELEMENT_NODE:
      static_cast<KestroSourceTreeElement *>(m_lastChild)->setNextSibling(child);
      break;
    case KestroNode::TEXT_NODE:
      static_cast<KestroSourceTreeText *>(m_lastChild)->setNextSibling(child);
      break;
    case KestroNode::COMMENT_NODE:
      static_cast<KestroSourceTreeComment *>(m_lastChild)->setNextSibling(child);
      break;
    default:
      static_cast<KestroSourceTreeProcessingInstruction *>(m_lastChild)->setNextSibling(child);
      break;
    }
  }
  m_lastChild = child;
  m_lastChildKind = kind;
}

void KestroSourceTreeContentHandler::startElement(const XMLCh *const uri,
                                                  const XMLCh *const localname,
                                                  const XMLCh *const qname,
                                                  const tovra::Attributes &attrs) {
  // The first start tag ends the DTD state even if no endDTD has come, so comments in the content
  // are kept.
  m_inDTD = false;
  // The count is taken before it is raised: with a threshold of 3, tags one to three see 0, 1 and
  // 2 and are built here, and the fourth starts the pipeline. That same tag is then recorded, as
  // the pipeline is in place for the tests below.
  if (!m_pipeline && m_parserDriven && m_startTags++ >= m_pipelineThreshold) {
    startPipeline();
  }
  if (!m_pipeline) {
    buildStartElement(uri, localname, qname, attrs);
    // Kept up in direct mode too, since the pipeline may start in mid-document. If it starts at
    // the third nested tag, the depth is already 2 and outsideDocumentElement can rely on it at
    // once.
    ++m_depth;
    return;
  }
  Pipeline &pipeline = *m_pipeline;
  const auto count = static_cast<std::uint32_t>(attrs.getLength());
  // The header has 32 bits for the count; comparing it with the full length shows whether the cast
  // cut anything off.
  if (count != attrs.getLength()) {
    throw KestroDOMException(KestroDOMException::INDEX_SIZE_ERR);
  }
  // Names and lengths first (copying a name may allocate), then the record, so that
  // nothing between reserving and filling it can fail. A prefix-less name is its own
  // local name.
  const XMLCh *const local = pipeline.name(localname);
  const XMLCh *const names[3] = {pipeline.name(uri), local,
                                 qname == localname ? local : pipeline.name(qname)};
  std::size_t bytes = sizeof(EventHeader) + sizeof names + count * sizeof(RecordedAttribute);
  // Filled before reserve(), because a record's size must be known before its place is taken.
  pipeline.attributeScratch.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const XMLCh *const attrLocal = attrs.getLocalName(i);
    const XMLCh *const attrQName = attrs.getQName(i);
    const XMLCh *const localCopy = pipeline.name(attrLocal);
    RecordedAttribute &recorded = pipeline.attributeScratch[i];
    // Comparing the two addresses is just a shortcut past a second lookup; equal text at different
    // addresses gets the same copy anyway. The value is merely measured here.
    recorded = {pipeline.name(attrs.getURI(i)), localCopy,
                attrQName == attrLocal ? localCopy : pipeline.name(attrQName),
                pipeline.name(attrs.getType(i)), lengthOrNull(attrs.getValue(i))};
    bytes += stringBytes(recorded.valueLength);
  }
  unsigned char *p = pipeline.reserve(roundUp(bytes));
  putHeader(p, s_startElementEvent, count);
  std::memcpy(p, names, sizeof names);
  p += sizeof names;
  // Without attributes the scratch vector's data may be null, which memcpy must not be given.
  if (count != 0) {
    std::memcpy(p, pipeline.attributeScratch.data(), count * sizeof(RecordedAttribute));
    p += count * sizeof(RecordedAttribute);
    for (std::uint32_t i = 0; i < count; ++i) {
      // The values are fetched a second time and copied by the length measured above, so attrs
      // must give the same strings in both passes.
      putString(p, attrs.getValue(i), pipeline.attributeScratch[i].valueLength);
    }
  }
  ++m_depth;
}

void KestroSourceTreeContentHandler::buildStartElement(const XMLCh *const uri,
                                                       const XMLCh *const localname,
                                                       const XMLCh *const qname,
                                                       const tovra::Attributes &attrs) {
  // Text that came before the tag belongs to the current element and must be a sibling ahead of
  // the new one, so it becomes a node first.
  flushText();
  const bool isDocumentElement = m_currentElement == nullptr;
  KestroSourceTreeElement *element = nullptr;
  // A null and an empty URI both mean no namespace, and then the element is made from its
  // qualified name alone.
  if (uri != nullptr && uri[0] != 0) {
    element = m_document->createElementNode(uri, localname, qname, attrs, m_currentElement,
                                            m_lastChild, nullptr, isDocumentElement);
  } else {
    element = m_document->createElementNode(qname, attrs, m_currentElement, m_lastChild, nullptr,
                                            isDocumentElement);
  }
  if (isDocumentElement) {
    // There is no parent element to link it into, so the document places it among its own
    // children.
    m_document->appendChildNode(element);
  } else {
    linkChild(element, KestroNode::ELEMENT_NODE);
  }
  m_elementStack.push_back(element);
  // The new element has no children yet; a null last child makes the next linkChild set its first
  // child.
  m_lastChild = nullptr;
  m_lastChildKind = 0;
  m_currentElement = element;
}

void KestroSourceTreeContentHandler::endElement(const XMLCh *const, const XMLCh *const,
                                                const XMLCh *const) {
  // The names are neither recorded nor compared: the element stack tells which element ends.
  if (m_pipeline) {
    unsigned char *p = m_pipeline->reserve(sizeof(EventHeader));
    putHeader(p, s_endElementEvent, 0);
  } else {
    buildEndElement();
  }
  if (m_depth > 0) {
    --m_depth;
  }
}

void KestroSourceTreeContentHandler::buildEndElement() {
  // Must come while the ending element is still current, or its trailing text would go to the
  // parent.
  flushText();
  KestroSourceTreeElement *const ended = m_currentElement;
  // The null at the bottom stays, so an end tag without a start leaves the stack usable.
  if (m_elementStack.size() > 1) {
    m_elementStack.pop_back();
  }
  m_currentElement = m_elementStack.empty() ? nullptr : m_elementStack.back();
  // The element that just ended is the last child of the element now current.
  m_lastChild = ended;
  m_lastChildKind = KestroNode::ELEMENT_NODE;
}

void KestroSourceTreeContentHandler::characters(const XMLCh *const chars, const XMLSize_t length) {
  // This check and the next run on the calling thread in both modes, so faulty text throws from
  // this call and not later from endDocument.
  const KestroDOMString::size_type count = checkedLength(length);
  if (outsideDocumentElement()) {
    // White space outside the document element is dropped; other text there is an error, as a
    // document cannot have it as a child.
    if (!KestroSourceTreeHelper::isXMLWhitespace(chars, count)) {
      throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
    }
    return;
  }
  if (m_pipeline) {
    m_pipeline->recordText(s_charactersEvent, chars, count);
    return;
  }
  buildCharacters(chars, count);
}

void KestroSourceTreeContentHandler::buildCharacters(const XMLCh *chars,
                                                     KestroDOMString::size_type count) {
  // A parser may deliver one run in pieces. "ab" and then "c" become one node "abc" when text is
  // accumulated, and two nodes otherwise.
  if (m_accumulateText) {
    appendToTextBuffer(chars, count);
  } else {
    appendTextNode(chars, count, false);
  }
}

void KestroSourceTreeContentHandler::ignorableWhitespace(const XMLCh *const chars,
                                                         const XMLSize_t length) {
  // White space outside the document element is not part of the tree.
  if (outsideDocumentElement()) {
    return;
  }
  const KestroDOMString::size_type count = checkedLength(length);
  if (m_pipeline) {
    m_pipeline->recordText(s_ignorableWhitespaceEvent, chars, count);
    return;
  }
  buildIgnorableWhitespace(chars, count);
}

void KestroSourceTreeContentHandler::buildIgnorableWhitespace(const XMLCh *chars,
                                                              KestroDOMString::size_type count) {
  // Pending text gets its node first, so the white space becomes a node of its own behind it.
  flushText();
  appendTextNode(chars, count, true);
}

// Makes the node behind the last child and links it at once. replay() also calls this directly for
// a run that needs no buffering.
inline void KestroSourceTreeContentHandler::appendTextNode(const XMLCh *chars,
                                                           KestroDOMString::size_type length,
                                                           bool whitespace) {
  KestroSourceTreeText *const text =
      whitespace
          ? m_document->createTextIWSNode(chars, length, m_currentElement, m_lastChild, nullptr)
          : m_document->createTextNode(chars, length, m_currentElement, m_lastChild, nullptr);
  linkChild(text, KestroNode::TEXT_NODE);
}

// Called ahead of the build steps that add a node or end an element, to keep text in document
// order; it does nothing when no text is pending.
inline void KestroSourceTreeContentHandler::flushText() {
  if (m_textLength == 0) {
    return;
  }
  // Reset before the node is made, so a failure cannot leave the run to be flushed twice.
  const KestroDOMString::size_type length = m_textLength;
  m_textLength = 0;
  appendTextNode(m_text, length, false);
}

void KestroSourceTreeContentHandler::processingInstruction(const XMLCh *const target,
                                                           const XMLCh *const data) {
  if (!m_pipeline) {
    buildProcessingInstruction(target, data);
    return;
  }
  // A null string is told from an empty one by its length. With the target "go" and null data the
  // record takes 8 + 16 + 6 + 0 = 30 bytes, reserved as 32.
  const std::uint64_t lengths[2] = {lengthOrNull(target), lengthOrNull(data)};
  unsigned char *p = m_pipeline->reserve(roundUp(
      sizeof(EventHeader) + sizeof lengths + stringBytes(lengths[0]) + stringBytes(lengths[1])));
  putHeader(p, s_processingInstructionEvent, 0);
  // Both lengths come before both strings, in the order in which replay() reads them.
  putWord(p, lengths[0]);
  putWord(p, lengths[1]);
  putString(p, target, lengths[0]);
  putString(p, data, lengths[1]);
}

void KestroSourceTreeContentHandler::buildProcessingInstruction(const XMLCh *target,
                                                                const XMLCh *data) {
  flushText();
  // After the document element has ended, m_lastChild still points at it although there is no
  // current element. Null is passed then, and the document places the node itself.
  KestroSourceTreeProcessingInstruction *const pi = m_document->createProcessingInstructionNode(
      target, data, m_currentElement, m_currentElement == nullptr ? nullptr : m_lastChild, nullptr);
  if (m_currentElement == nullptr) {
    m_document->appendChildNode(pi);
  } else {
    linkChild(pi, KestroNode::PROCESSING_INSTRUCTION_NODE);
  }
}

void KestroSourceTreeContentHandler::comment(const XMLCh *const chars, const XMLSize_t length) {
  // Comments inside the DTD are not part of the tree. The flag belongs to the calling thread, so
  // it is tested here, before anything is recorded.
  if (m_inDTD) {
    return;
  }
  if (m_pipeline) {
    m_pipeline->recordText(s_commentEvent, chars, checkedLength(length));
    return;
  }
  buildComment(chars, checkedLength(length));
}

void KestroSourceTreeContentHandler::buildComment(const XMLCh *chars,
                                                  KestroDOMString::size_type count) {
  // Ends the text run, so text on both sides of a comment makes two nodes even when text is
  // accumulated.
  flushText();
  KestroSourceTreeComment *const node = m_document->createCommentNode(
      chars, count, m_currentElement, m_currentElement == nullptr ? nullptr : m_lastChild, nullptr);
  if (m_currentElement == nullptr) {
    m_document->appendChildNode(node);
  } else {
    linkChild(node, KestroNode::COMMENT_NODE);
  }
}

void KestroSourceTreeContentHandler::unparsedEntityDecl(const XMLCh *const name,
                                                        const XMLCh *const publicId,
                                                        const XMLCh *const systemId,
                                                        const XMLCh *const notationName) {
  // Makes no node here, but still goes through the queue when a builder runs, because the document
  // is then being worked on by that thread.
  if (!m_pipeline) {
    m_document->unparsedEntityDeclaration(name, publicId, systemId, notationName);
    return;
  }
  const XMLCh *const strings[4] = {name, publicId, systemId, notationName};
  std::uint64_t lengths[4];
  std::size_t bytes = sizeof(EventHeader) + sizeof lengths;
  for (int i = 0; i < 4; ++i) {
    lengths[i] = lengthOrNull(strings[i]);
    bytes += stringBytes(lengths[i]);
  }
  unsigned char *p = m_pipeline->reserve(roundUp(bytes));
  putHeader(p, s_unparsedEntityEvent, 0);
  // The lengths go in as one group before the strings, since replay() copies all four out
  // together.
  for (int i = 0; i < 4; ++i) {
    putWord(p, lengths[i]);
  }
  for (int i = 0; i < 4; ++i) {
    putString(p, strings[i], lengths[i]);
  }
}

void KestroSourceTreeContentHandler::startDTD(const XMLCh *const, const XMLCh *const,
                                              const XMLCh *const) {
  m_inDTD = true;
}

void KestroSourceTreeContentHandler::endDTD() { m_inDTD = false; }

void KestroSourceTreeContentHandler::setDocumentLocator(const tovra::Locator *const locator) {
  // A locator marks the events as coming from a parser. Without one, startElement neither counts
  // tags nor starts a pipeline, and the tree is built on the calling thread.
  m_parserDriven = locator != nullptr;
}

void KestroSourceTreeContentHandler::parseEnded() noexcept {
  // After a normal endDocument nothing is left to stop; when a parse breaks off, this ends the
  // builder thread and drops what it has not yet built.
  abandonPipeline();
  // Events that come after the parse are a host's own, until a parser sets a locator again.
  m_parserDriven = false;
}

// Nothing to do: namespace declarations are in the tree as attributes.
void KestroSourceTreeContentHandler::startPrefixMapping(const XMLCh *const, const XMLCh *const) {}

void KestroSourceTreeContentHandler::endPrefixMapping(const XMLCh *const) {}

void KestroSourceTreeContentHandler::skippedEntity(const XMLCh *const) {}

void KestroSourceTreeContentHandler::notationDecl(const XMLCh *const, const XMLCh *const,
                                                  const XMLCh *const) {}

void KestroSourceTreeContentHandler::resetDocType() {}

// Entity and CDATA boundaries leave no mark and do not flush text, so with accumulation on, the
// text before, inside and after them joins into one node.
void KestroSourceTreeContentHandler::startEntity(const XMLCh *const) {}

void KestroSourceTreeContentHandler::endEntity(const XMLCh *const) {}

void KestroSourceTreeContentHandler::startCDATA() {}

void KestroSourceTreeContentHandler::endCDATA() {}

} // namespace kestro
