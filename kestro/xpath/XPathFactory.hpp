// The owner of compiled XPath objects.
#pragma once

namespace kestro {

class XPath;

/// Makes XPath objects and owns them until they are returned or the factory is reset.
class XPathFactory {
public:
  XPathFactory() = default;
  virtual ~XPathFactory();

  XPathFactory(const XPathFactory &) = delete;
  XPathFactory &operator=(const XPathFactory &) = delete;

  /// Destroys every XPath the factory still owns.
  virtual void reset() = 0;

  /// A new, empty XPath owned by the factory.
  virtual XPath *create() = 0;

  /// Destroys `path` when the factory made it; false (and nothing freed) otherwise.
  bool returnObject(const XPath *path) { return doReturnObject(path, false); }

  /// Returns an XPath to its factory when the guard ends, unless released first.
  class Guard {
  public:
    Guard(XPathFactory &factory, const XPath *path) : m_factory(&factory), m_path(path) {}
    ~Guard() {
      if (m_factory != nullptr && m_path != nullptr) {
        m_factory->returnObject(m_path);
      }
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

    const XPath *get() const { return m_path; }
    const XPath *release() {
      m_factory = nullptr;
      return m_path;
    }

  private:
    XPathFactory *m_factory;
    const XPath *m_path;
  };

protected:
  /// `inReset` is set while reset() returns the objects, when the bookkeeping is
  /// cleared afterwards in one go.
  virtual bool doReturnObject(const XPath *path, bool inReset) = 0;
};

} // namespace kestro
