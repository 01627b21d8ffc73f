// Told when a parse is over, however it ended.
#pragma once

namespace tovra {

/// A content handler that also derives from this class hears from the SAX2 reader once
/// each parse is over: after endDocument when the document was read to its end, and
/// also when the parse stops on an error or an exception, where no endDocument comes.
/// A handler that keeps work going beyond the event calls (a thread of its own, say)
/// ends it here, before the reader returns or throws to its caller.
class ParseEndListener {
public:
  virtual ~ParseEndListener() = default;

  virtual void parseEnded() noexcept = 0;

protected:
  ParseEndListener() = default;
  ParseEndListener(const ParseEndListener &) = default;
  ParseEndListener &operator=(const ParseEndListener &) = default;
};

} // namespace tovra
