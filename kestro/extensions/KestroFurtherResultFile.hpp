// A further result document's file: where it goes, and writing it safely.
#pragma once

#include <cstdio>
#include <string>

namespace kestro {

/// The file of one exsl:document result. Paths are UTF-8.
///
/// resolve() decides where a result named `href` goes: a plain path or a file: URL,
/// relative ones against the directory of the main result's location (the current
/// directory when the main result goes to a stream), with "." and ".." segments
/// removed; the result must lie inside the allowed directory (by default that same
/// directory) or below it, also after symbolic links of existing directories are
/// followed. Anything else is refused before anything is written.
///
/// The object then writes the result to a new temporary file beside the target
/// (created exclusively, so nothing existing is written through) and renames it over
/// the target in commit(); a result that is not committed leaves no file behind.
/// Missing directories inside the allowed directory are made.
class KestroFurtherResultFile {
public:
  /// Sets `path` to the absolute target and answers true, or sets `error` to a
  /// description of the refusal and answers false. `base` is the main result's
  /// location (a path or a file: URL; empty: the current directory) and `limit` the
  /// allowed directory (empty: the directory of `base`).
  static bool resolve(const std::string &href, const std::string &base, const std::string &limit,
                      std::string &path, std::string &error);
  /// The absolute directory results must stay inside, for the same `base` and `limit`
  /// as resolve() takes; empty when it cannot be determined.
  static std::string allowedDirectory(const std::string &base, const std::string &limit);

  /// Opens the temporary file for `path` (as resolve() gave it); check isOpen().
  explicit KestroFurtherResultFile(const std::string &path);
  ~KestroFurtherResultFile();
  KestroFurtherResultFile(const KestroFurtherResultFile &) = delete;
  KestroFurtherResultFile &operator=(const KestroFurtherResultFile &) = delete;

  bool isOpen() const { return m_handle != nullptr; }
  std::FILE *getHandle() const { return m_handle; }
  const std::string &getPath() const { return m_path; }
  /// Closes the temporary file and renames it to the target; false when either fails
  /// (the temporary file is then removed).
  bool commit();

private:
  void discard() noexcept;

  std::string m_path;
  std::string m_temporary;
  std::FILE *m_handle = nullptr;
};

} // namespace kestro
