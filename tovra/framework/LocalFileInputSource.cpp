/*
 * Turns a file path, alone or with a base, into a full path kept as the system id, and opens the
 * file only when a stream is asked for. makeStream reads the system id back, so that string
 * decides which file is opened. Each call opens the file again and returns a new stream.
 */
#include "tovra/framework/LocalFileInputSource.hpp"

#include "tovra/framework/BinFileInputStream.hpp"
#include "tovra/internal/XmlText.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLURL.hpp"

#include <string>

namespace tovra {

namespace {

// The directory a base names: a file: URL is turned into its local path first.
std::u16string baseDirectory(const XMLCh *basePath, MemoryManager *manager) {
  std::u16string base = basePath != nullptr ? basePath : u"";
  if (base.rfind(u"file:", 0) == 0) {
    XMLURL url(base.c_str(), manager);
    XMLCh *local = url.getLocalPath(manager);
    base = local != nullptr ? local : u"";
    detail::xstrfree(local, manager);
  }
  const auto slash = base.rfind(u'/');
  // The slash is kept so that the relative path can be appended: /a/b/c.xml gives /a/b/, while
  // c.xml gives an empty string and leaves the relative path as it was.
  return slash == std::u16string::npos ? std::u16string() : base.substr(0, slash + 1);
}

XMLCh *fullPath(const std::u16string &path, MemoryManager *manager) {
  return XMLPlatformUtils::getFullPath(path.c_str(), manager);
}

} // namespace

LocalFileInputSource::LocalFileInputSource(const XMLCh *const basePath,
                                           const XMLCh *const relativePath,
                                           MemoryManager *const manager)
    : InputSource(manager) {
  std::u16string rel = relativePath != nullptr ? relativePath : u"";
  // A path that starts with a slash ignores the base; a null one counts as empty and names the
  // base's directory.
  std::u16string path =
      (!rel.empty() && rel[0] == u'/') ? rel : baseDirectory(basePath, getMemoryManager()) + rel;
  XMLCh *full = fullPath(path, getMemoryManager());
  setSystemId(full);
  detail::xstrfree(full, getMemoryManager());
}

LocalFileInputSource::LocalFileInputSource(const XMLCh *const filePath,
                                           MemoryManager *const manager)
    : InputSource(manager) {
  XMLCh *full = fullPath(filePath != nullptr ? filePath : u"", getMemoryManager());
  setSystemId(full);
  detail::xstrfree(full, getMemoryManager());
}

LocalFileInputSource::~LocalFileInputSource() = default;

BinInputStream *LocalFileInputSource::makeStream() const {
  auto *stream = new (getMemoryManager()) BinFileInputStream(getSystemId(), getMemoryManager());
  // The stream's constructor reports a failed open only through getIsOpen. The stream is deleted
  // before the throw because nothing else holds it.
  if (!stream->getIsOpen()) {
    delete stream;
    const std::string msg = "could not open file '" + detail::toUtf8(getSystemId()) + "'";
    throw IOException(__FILE__, __LINE__, XMLExcepts::File_CouldNotOpenFile, msg.c_str(),
                      getMemoryManager());
  }
  return stream;
}

} // namespace tovra
