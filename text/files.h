// Byte-exact file access in the working folder.
//
// Two kinds of path meet here. A stored path is the system's own text, as its files hold it:
// Shift-JIS, in Windows form ("AddIn\\006Quillet\\Quillet.exe"). A file name is what the file
// system calls a file: UTF-8 here, with '/' between folders, as the folder listing gives it and
// as every function below takes it. LocalPath is the one way from the first to the second.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// A name as the file system has it (see above); never a stored path.
using FileName = std::string;

// The first max_bytes bytes of a file, cut at the first NUL byte, as the original's fixed-size
// buffer reads did. nullopt when the file cannot be opened or read.
std::optional<std::string> ReadHead(const FileName& path, std::size_t max_bytes);

// The whole file; nullopt when it cannot be read.
std::optional<std::string> ReadAll(const FileName& path);

// Replaces the file whole: the bytes are written beside it and renamed over it, so no reader
// ever sees half a file. The file ends up with mode (less the umask) whether it is created or
// replaced (0600 for files holding secrets). false when anything failed; the old file is then
// left as it was and no temporary file stays behind.
bool WriteAtomic(const FileName& path, std::string_view bytes, unsigned mode = 0644);

// The same replacement written in pieces, for bytes that arrive over time: they go to a
// temporary file beside the target, which takes the target's place only at Commit. Until then,
// and whenever anything fails, the target stays as it was; a file never committed leaves no
// temporary file behind. Two writers of one target each write their own temporary file.
class AtomicFile {
 public:
  // Creates the temporary file; ok() says whether that worked.
  explicit AtomicFile(FileName path, unsigned mode = 0644);
  ~AtomicFile();  // abandons the bytes unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Whether the temporary file exists and every write so far went through.
  bool ok() const { return fd_ >= 0 && ok_; }
  bool Write(std::string_view bytes);
  // Renames the bytes over the target; false (and the target untouched) when anything failed.
  bool Commit();
  // Drops the bytes written; the target stays as it was.
  void Abandon();

 private:
  FileName path_, temp_;
  int fd_ = -1;
  bool ok_ = true;
};

// The names in a folder, "." and ".." included, in the order a Windows folder lists them (by
// their upper-case letters), not in the order the file system keeps them; nullopt when it cannot
// be listed. They are file names, whatever bytes the file system holds.
std::optional<std::vector<FileName>> ListFolder(const FileName& path);

// Whether path names something other than a folder, as the original's file existence test did.
bool Exists(const FileName& path);
// Deletes the file; false when it could not be deleted (or was not there).
bool Remove(const FileName& path);

// Whether a name ends with an ending, ASCII letters in either case (".exe", ".hlp"), as the
// original's file system compared names.
bool EndsWithIgnoringCase(std::string_view name, std::string_view ending);

// A stored path as the file name it stands for. The text becomes UTF-8 character by character
// before anything else is read from it, so a Shift-JIS character whose second byte is 0x5C
// ("ソ", "表", "能") stays whole; then each backslash becomes a folder separator, and "X.exe"
// names "X" when that exists (a Windows folder's "X.exe" beside it is not a program here). A folder
// (a file name, such as an add-in's folder as the listing gave it) goes in front of the stored
// path, as the original joined an add-in's folder and the names in its addin.txt; without one the
// name is in the working folder. A Windows folder finds its names whatever the case of their
// ASCII letters, so a part of the path that is not there as written takes the name that differs
// from it only in case ("Moon.BMP" finds moon.bmp).
FileName LocalPath(std::string_view stored, const FileName& folder = {});

}  // namespace text
