/*
 * Works out where a further result document may be written, then writes it through a temporary
 * file that replaces the target only on success. resolve() turns the href, base and limit into
 * normalised absolute paths, compares them as text, and then checks the directories on disk with
 * links followed. Its path goes to the constructor, which makes missing directories and opens the
 * temporary file; the caller writes through getHandle() and ends with commit(). Without a
 * successful commit() the destructor removes the temporary file.
 */
#include "kestro/extensions/KestroFurtherResultFile.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestro {

namespace {

// An empty string means failure; resolve() reports that as an error, since relative paths would
// have nothing to start from.
std::string currentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  if (getcwd(buffer.data(), buffer.size()) == nullptr) {
    return std::string();
  }
  return std::string(buffer.data());
}

// Answers -1 for a character that is not a hex digit, which toPath() uses to recognise a real
// escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// A file: URL's path, percent-decoded; false for any other scheme or a remote host.
// A text without a scheme is a plain path and is taken as it is.
bool toPath(const std::string &location, std::string &path) {
  // A scheme needs at least two characters before the colon and no slash ahead of it. So "c:/x"
  // and "a/b:c" are plain paths, while "out:1.xml" has the scheme "out" and is refused.
  std::size_t colon = location.find(':');
  const std::size_t slash = location.find('/');
  const bool hasScheme =
      colon != std::string::npos && colon > 1 && (slash == std::string::npos || colon < slash);
  if (!hasScheme) {
    path = location;
    return true;
  }
  std::string scheme = location.substr(0, colon);
  for (char &c : scheme) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (scheme != "file") {
    return false;
  }
  std::string rest = location.substr(colon + 1);
  // For "//localhost/tmp/a" the host is "localhost" and "/tmp/a" remains. Without "//", as in
  // "file:a.xml", the rest may be a relative path, which the caller completes.
  if (rest.rfind("//", 0) == 0) {
    const std::size_t end = rest.find('/', 2);
    const std::string host = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    if (!host.empty() && host != "localhost") {
      return false;
    }
    rest = end == std::string::npos ? std::string("/") : rest.substr(end);
  }
  // Cut before decoding, so that an escaped "%23" or "%3F" stays part of the file name.
  const std::size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) {
    rest.erase(cut);
  }
  path.clear();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // "%20" gives 2 * 16 + 0 = 32, a space. An incomplete or non-hex escape is copied as it
    // stands. Callers normalise after this step, so a ".." written with escapes is resolved like a
    // plain one.
    if (rest[i] == '%' && i + 2 < rest.size() + 0 && hexValue(rest[i + 1]) >= 0 &&
        hexValue(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return true;
}

// An absolute path without "." and ".." segments or repeated slashes.
std::string normalise(const std::string &path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The bound includes path.size() so that the last segment is handled too; after it, start is one
  // past the size and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      // A ".." at the root is dropped: "/a/../../b" becomes "/b".
      if (!segments.empty()) {
        segments.pop_back();
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string &segment : segments) {
    result += "/" + segment;
  }
  return result.empty() ? std::string("/") : result;
}

std::string absolute(const std::string &path, const std::string &directory) {
  return normalise(!path.empty() && path[0] == '/' ? path : directory + "/" + path);
}

// Expects a normalised path; "/a/b" gives "/a", and both "/a" and "/" give "/".
std::string parentOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// Whether `path` is `directory` or lies below it (both normalised).
bool inside(const std::string &path, const std::string &directory) {
  // The root ends in its own slash, so the separator test below would fail for paths under it.
  if (directory == "/") {
    return true;
  }
  // The slash after the prefix matters: without that test "/output/x" would count as being inside
  // "/out".
  return path == directory ||
         (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
          path[directory.size()] == '/');
}

// Empty when the path does not exist or cannot be resolved. realpath() allocates the buffer, so it
// has to be freed here.
std::string realPath(const std::string &path) {
  char *resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return std::string();
  }
  std::string result(resolved);
  std::free(resolved);
  return result;
}

} // namespace

std::string KestroFurtherResultFile::allowedDirectory(const std::string &base,
                                                      const std::string &limit) {
  const std::string cwd = currentDirectory();
  std::string path;
  if (cwd.empty() || !toPath(limit.empty() ? base : limit, path)) {
    return cwd.empty() || !base.empty() || !limit.empty() ? std::string() : normalise(cwd);
  }
  return limit.empty() ? parentOf(absolute(path, cwd)) : absolute(path, cwd);
}

bool KestroFurtherResultFile::resolve(const std::string &href, const std::string &base,
                                      const std::string &limit, std::string &path,
                                      std::string &error) {
  const std::string cwd = currentDirectory();
  if (cwd.empty()) {
    error = "the current directory cannot be determined";
    return false;
  }
  std::string baseDirectory = normalise(cwd);
  // Stays empty when there is no base; the later comparison then cannot match, because a target
  // starts with "/".
  std::string mainResult;
  if (!base.empty()) {
    std::string basePath;
    if (!toPath(base, basePath)) {
      error = "the main result's location '" + base + "' is not a local file";
      return false;
    }
    mainResult = absolute(basePath, cwd);
    baseDirectory = parentOf(mainResult);
  }
  std::string limitDirectory = baseDirectory;
  if (!limit.empty()) {
    std::string limitPath;
    if (!toPath(limit, limitPath)) {
      error = "the allowed directory '" + limit + "' is not a local directory";
      return false;
    }
    // A relative limit is taken from the current directory, whereas a relative href is taken from
    // the base directory.
    limitDirectory = absolute(limitPath, cwd);
  }
  std::string target;
  if (href.empty() || !toPath(href, target)) {
    error = "'" + href +
            "' does not name a local file (only plain paths and file: URLs are "
            "written)";
    return false;
  }
  // Must come before absolute(), which drops a trailing slash and would turn "sub/" into an
  // ordinary file name. The target can be empty even for a non-empty href, such as "file:".
  if (target.empty() || target.back() == '/') {
    error = "'" + href + "' does not name a file";
    return false;
  }
  target = absolute(target, baseDirectory);
  // With the limit "/srv/out", the href "../x.xml" from that directory becomes "/srv/x.xml" and is
  // refused.
  if (!inside(target, limitDirectory) || target == limitDirectory) {
    error = "'" + href + "' lies outside the directory '" + limitDirectory +
            "' that further result documents may be written to";
    return false;
  }
  if (target == mainResult) {
    error = "'" + href + "' is the main result's own file";
    return false;
  }
  // Symbolic links may lead out of the tree: the nearest existing directory on the
  // way must still be inside once they are followed.
  const std::string realLimit = realPath(limitDirectory);
  // The limit directory itself has to exist already; only directories below it are created later.
  if (realLimit.empty()) {
    error = "the directory '" + limitDirectory +
            "' that further result documents may be "
            "written to does not exist";
    return false;
  }
  std::string existing = parentOf(target);
  struct stat info {};
  // Climbs to the nearest existing entry, stopping at the limit: for "/out/a/b/c.xml" with only
  // "/out/a" present it ends at "/out/a". lstat() also finds a dangling link, which realPath()
  // then fails to resolve, so the target is refused.
  while (inside(existing, limitDirectory) && existing != limitDirectory &&
         lstat(existing.c_str(), &info) != 0) {
    existing = parentOf(existing);
  }
  const std::string realExisting = realPath(existing);
  // Both sides have their links followed, so a limit directory that is itself reached through a
  // link still matches.
  if (realExisting.empty() || !inside(realExisting, realLimit)) {
    error = "'" + href + "' leads outside the directory '" + limitDirectory +
            "' that further result documents may be written to";
    return false;
  }
  // A target that does not exist yet passes. A link is not followed here, and commit() would
  // replace the link itself.
  if (lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "'" + href + "' names a directory";
    return false;
  }
  path = target;
  return true;
}

KestroFurtherResultFile::KestroFurtherResultFile(const std::string &path) : m_path(path) {
  // Directories that do not exist yet, from the top down.
  const std::string directory = parentOf(path);
  std::size_t next = 1;
  // For the directory "/a/b" the steps are "/a" and then "/a/b"; in the last pass next is npos, so
  // substr() takes the whole text.
  while (next != std::string::npos) {
    next = directory.find('/', next + 1);
    const std::string step = directory.substr(0, next);
    struct stat info {};
    // EEXIST is accepted because another process may make the directory between the two calls. Any
    // other failure returns with no handle, so isOpen() is false.
    if (lstat(step.c_str(), &info) != 0 && mkdir(step.c_str(), 0777) != 0 && errno != EEXIST) {
      return;
    }
  }
  const std::size_t slash = path.rfind('/');
  std::random_device device;
  for (int attempt = 0; attempt < 16 && m_handle == nullptr; ++attempt) {
    // The name stays in the target's directory, so the rename in commit() does not have to cross
    // file systems. "/out/a.xml" gives a name like "/out/.a.xml.4321-987.tmp".
    m_temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." +
                  std::to_string(getpid()) + "-" + std::to_string(device()) + ".tmp";
    const int descriptor = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      // The name is taken, so another random number is tried, up to 16 attempts in all; other
      // errors would not be cured by a new name.
      if (errno == EEXIST) {
        continue;
      }
      break;
    }
    m_handle = fdopen(descriptor, "wb");
    // The descriptor passes to the stream only when fdopen() succeeds, so it must be closed by
    // hand here.
    if (m_handle == nullptr) {
      close(descriptor);
      unlink(m_temporary.c_str());
      break;
    }
  }
  if (m_handle == nullptr) {
    // Forgets the name, so that discard() cannot delete a file this object did not create.
    m_temporary.clear();
  }
}

KestroFurtherResultFile::~KestroFurtherResultFile() { discard(); }

// Can be called repeatedly: each part resets its member, and after a successful commit() nothing
// is left for it to do.
void KestroFurtherResultFile::discard() noexcept {
  if (m_handle != nullptr) {
    std::fclose(m_handle);
    m_handle = nullptr;
  }
  if (!m_temporary.empty()) {
    unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

bool KestroFurtherResultFile::commit() {
  if (m_handle == nullptr) {
    return false;
  }
  // ferror() catches a write that failed earlier, even if the last flush succeeds.
  const bool flushed = std::fflush(m_handle) == 0 && std::ferror(m_handle) == 0;
  const bool closed = std::fclose(m_handle) == 0;
  // fclose() releases the stream even when it reports an error, so the pointer is cleared before
  // discard() could close it again.
  m_handle = nullptr;
  // The rename runs only after a clean flush and close, so an incomplete result does not replace
  // an existing target.
  if (!flushed || !closed || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
    discard();
    return false;
  }
  m_temporary.clear();
  return true;
}

} // namespace kestro
